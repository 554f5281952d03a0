#pragma once
// The achievement pop-up of a scene: stars completed anywhere queue an entry here, and the
// pop-up shows them one after another. One per scene that shows them, reached through `Instance`;
// it is not kept across scene loads.
#include <deque>
#include <string>

#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class AudioSource;
class Image;
class Text;
class UiRect;
}  // namespace engine

class AchievementPopup : public engine::Behaviour {
    ENGINE_COMPONENT(AchievementPopup, engine::Behaviour)

public:
    struct PopupData {
        std::string achievementName;
        std::string icon;     // a sprite name
        int starNumber = 0;   // 1-based
    };

    // The first live one; a later copy destroys its own object.
    static inline engine::Instance<AchievementPopup, engine::At::Wake, engine::Keep::First> Instance{"Instance"};

    engine::Ref<engine::AudioSource> achiementAudioSouurce;
    engine::Ref<engine::SceneObject> popupPanel;
    engine::Ref<engine::Image> achievementIcon;
    engine::Ref<engine::Text> achievementNameText;
    engine::Ref<engine::Text> starText;
    engine::Ref<engine::UiRect> popupRect;
    float slideInDuration = 0.4f;
    float displayDuration = 2.5f;
    float slideOutDuration = 0.3f;
    float hiddenYPos = 150.0f;
    float visibleYPos = -50.0f;
    std::deque<PopupData> popupQueue;   // first in, first out
    bool isShowing = false;

    // Queues one completed star.
    void ShowPopup(const std::string& achievementName, const std::string& icon, int starNumber);

protected:
    void onWake() override;
};
