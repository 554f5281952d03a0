#pragma once
// The preview of what a new rank unlocks: one block per rank, shown as rows under `RootContainer`
// one after another, then its continue button. It only shows: nothing is credited and the block
// is not marked as shown. Scene controls reach the two queries; enabling plays a block only for a
// designer's test (`IsTesting`).
#include <vector>

#include "engine/core/component.h"
#include "frontend/profile/RankedRewardItemsBlock.h"

namespace engine {
class Routine;
}
class RewardItemBlock;

class RankedPreviewItemsHandler : public engine::Behaviour {
    ENGINE_COMPONENT(RankedPreviewItemsHandler, engine::Behaviour)

public:
    // Whether some block is ready (see `RankedRewardItemsBlock.HasItemsReadyToDisplay`).
    bool HasRewardReadyToDisplay() const;
    // Shows the first ready block in array order, if any.
    void LookForQuedDisplayItems();

    // Scene data
    bool IsTesting = false;   // play block `RankId` at every enabling; never in shipped content
    int RankId = 0;
    engine::Ref<::RewardItemBlock> RewardItemBlock;   // the row template
    engine::Ref<engine::SceneObject> ContinueButton;
    engine::Ref<engine::SceneObject> RootContainer;   // parent of the rows
    std::vector<RankedRewardItemsBlock> RankedRewards;

    static constexpr float rowDelay = 0.3f;   // scaled seconds before each row

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine DisplaySequence(RankedRewardItemsBlock block);
    void AddRow(const std::string& name, const std::string& sprite, int quantity);
};
