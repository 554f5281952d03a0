/*
 * Enabling the panel frees the cursor and starts a single coroutine, which reveals the parts in a
 * fixed order with waits between them. References are checked before use, so a part left unset in
 * the scene is passed over and the rest still appear.
 */
#include "hud/results/RewardPanelMultiplayer.h"

#include <string>

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"

ENGINE_FIELDS(RewardPanelMultiplayer, root, goldRewardTxt, rewardsButtons, delayCardsDisplay, claimButton,
              doubleRewardButton)

namespace {
void showRewardPart(const engine::Ref<engine::SceneObject>& o) {
    if (engine::SceneObject* object = o.get()) object->setActive(true);
}
}  // namespace

void RewardPanelMultiplayer::onEnable() {
    engine::Input::setCursorLock(engine::CursorLock::None);
    startRoutine(DisplayReward());
}

engine::Routine RewardPanelMultiplayer::DisplayReward() {
    co_await engine::waitSeconds(openDelay);
    showRewardPart(root);
    // Without a selected level the card shows no reward; the hand-over's line says why.
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueSelectionStats.get());
    if (engine::Text* label = goldRewardTxt.get()) label->text = "+" + std::to_string(level ? level->levelEndReward : 0);
    // The wait stands before each card, so at 0.2 s the first card comes 0.7 s after opening, not
    // together with the panel at 0.5 s.
    for (const engine::Ref<engine::SceneObject>& card : rewardsButtons) {
        co_await engine::waitSeconds(delayCardsDisplay);
        showRewardPart(card);
    }
    co_await engine::waitSeconds(buttonsDelay);
    showRewardPart(claimButton);
    showRewardPart(doubleRewardButton);
}
