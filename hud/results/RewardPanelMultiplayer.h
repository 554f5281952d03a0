#pragma once
// The reward cards that follow the XP breakdown on a bot-match result screen: half a second
// after it opens it shows its panel with the level reward ("+" and the amount), deals its cards
// one by one, and half a second later offers the claim and double-reward buttons.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Text;
}
struct MenueSelectionStats;

class RewardPanelMultiplayer : public engine::Behaviour {
    ENGINE_COMPONENT(RewardPanelMultiplayer, engine::Behaviour)

public:
    // Scene data
    engine::Ref<engine::SceneObject> root;
    engine::Ref<engine::Text> goldRewardTxt;
    engine::AssetRef<MenueSelectionStats> menueSelectionStats;
    std::vector<engine::Ref<engine::SceneObject>> rewardsButtons;   // the cards, dealt in order
    float delayCardsDisplay = 0.2f;                                 // scaled seconds before each card
    engine::Ref<engine::SceneObject> claimButton, doubleRewardButton;

    static constexpr float openDelay = 0.5f;
    static constexpr float buttonsDelay = 0.5f;

protected:
    void onEnable() override;

private:
    engine::Routine DisplayReward();
};
