#pragma once
// The battle royale's lobby countdown on its menu screen: from `Timer` (8) down to 0 at one tick
// a second (scaled) with a tick sound, then the final sound, the left banner allowed again, the
// loading screen, and 6 s later the intro scene "BattleRoyaleIntroScene" replaces the menu and
// the "<mode>_Started" event is logged: about 16 s from the start to the intro.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {
class Routine;
class SceneObject;
class Text;
}  // namespace engine

class BattleRoyaleMatchMaking : public engine::Behaviour {
    ENGINE_COMPONENT(BattleRoyaleMatchMaking, engine::Behaviour)

public:
    static constexpr const char* introSceneName = "BattleRoyaleIntroScene";
    static constexpr float startMapDelay = 6.0f;  // s (scaled) from the loading screen to the intro

    engine::Routine CountDown();
    void StartMap();
    void PushMatchEvent();

    engine::Ref<engine::Text> CounterTxt;
    engine::AudioClip CounterSFX, FinalSFX;
    int Timer = 8;
    engine::Ref<engine::SceneObject> LoadingScreen;

protected:
    void onStart() override;

private:
    void ShowTimer() const;
};
