/*
 * Subscribes to the button on enabling and looks the manager up only at the tap.
 */
#include "frontend/menu/AchievementPanelOpner.h"

#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "frontend/achievements/AchievementManager.h"

void AchievementPanelOpner::onEnable() {
    engine::Button* button = find<engine::Button>();
    if (!button) return;
    // Removing first avoids a duplicate, as disabling does not unsubscribe.
    button->onClick.remove(*this, &AchievementPanelOpner::OpenPanel);
    button->onClick.add(*this, &AchievementPanelOpner::OpenPanel);
}

void AchievementPanelOpner::OpenPanel() {
    if (AchievementManager* manager = AchievementManager::Instance.get()) manager->OpneAchievemntPanel();
}
