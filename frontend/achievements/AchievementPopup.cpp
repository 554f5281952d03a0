/*
 * Lets the first live copy hide its panel on waking and collect completed stars in arrival order.
 */
#include "frontend/achievements/AchievementPopup.h"

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

ENGINE_FIELDS(AchievementPopup, achiementAudioSouurce, popupPanel, achievementIcon, achievementNameText, starText,
              popupRect)

void AchievementPopup::onWake() {
    // Tested before the panel is touched, so a duplicate leaves without hiding the panel.
    if (Instance.get() != this) {
        engine::destroy(object());
        return;
    }
    if (engine::SceneObject* panel = popupPanel.get()) panel->setActive(false);
}

void AchievementPopup::ShowPopup(const std::string& achievementName, const std::string& icon, int starNumber) {
    popupQueue.push_back({achievementName, icon, starNumber});
}
