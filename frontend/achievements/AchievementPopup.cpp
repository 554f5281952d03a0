#include "frontend/achievements/AchievementPopup.h"

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"

ENGINE_FIELDS(AchievementPopup, achiementAudioSouurce, popupPanel, achievementIcon, achievementNameText, starText,
              popupRect)

engine::Ref<AchievementPopup> AchievementPopup::Instance;
ON_ENGINE_RESET([] { AchievementPopup::Instance = nullptr; })

void AchievementPopup::onWake() {
    if (Instance && Instance.get() != this) {
        engine::destroy(object());
        return;
    }
    Instance = self();
    if (engine::SceneObject* panel = popupPanel.get()) panel->setActive(false);
}

void AchievementPopup::ShowPopup(const std::string& achievementName, const std::string& icon, int starNumber) {
    popupQueue.push_back({achievementName, icon, starNumber});
}
