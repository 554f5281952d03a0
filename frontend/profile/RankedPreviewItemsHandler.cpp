/*
 * Shows the rewards of one rank block as rows that appear one by one, then reveals the continue
 * button. LookForQuedDisplayItems, or onEnable in test mode, starts DisplaySequence with a block;
 * the sequence picks the weapons and skins whose gate equals the block's rank, adds the coin
 * amounts and passes each to AddRow, which copies the row template under RootContainer.
 */
#include "frontend/profile/RankedPreviewItemsHandler.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "frontend/profile/RewardItemBlock.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/SkinsAssetFile.h"

ENGINE_METHODS(RankedPreviewItemsHandler, HasRewardReadyToDisplay, LookForQuedDisplayItems)
ENGINE_FIELDS(RankedPreviewItemsHandler, IsTesting, RankId, RewardItemBlock, ContinueButton, RootContainer)

void RankedPreviewItemsHandler::onEnable() {
    if (engine::SceneObject* container = RootContainer.get()) {
        engine::Transform& rows = container->transform();
        for (size_t i = 0; i < rows.childCount(); ++i) engine::destroy(rows.child(i).object());
    }
    // RankId is a position in RankedRewards, not a rank number. The sign is tested before the
    // cast, since a negative value would turn into a huge index.
    if (IsTesting && RankId >= 0 && static_cast<size_t>(RankId) < RankedRewards.size())
        startRoutine(DisplaySequence(RankedRewards[static_cast<size_t>(RankId)]));
}

void RankedPreviewItemsHandler::onDisable() {
    if (engine::SceneObject* button = ContinueButton.get()) button->setActive(false);
}

bool RankedPreviewItemsHandler::HasRewardReadyToDisplay() const {
    for (const RankedRewardItemsBlock& block : RankedRewards)
        if (block.HasItemsReadyToDisplay()) return true;
    return false;
}

void RankedPreviewItemsHandler::LookForQuedDisplayItems() {
    for (const RankedRewardItemsBlock& block : RankedRewards) {
        if (!block.HasItemsReadyToDisplay()) continue;
        startRoutine(DisplaySequence(block));
        // Stops at the first ready block, so the rows of two blocks are not mixed in one
        // container.
        return;
    }
}

// A gate of 0 means "no gate", so it never names a rank's reward. The block is a copy: the
// sequence shows what was asked even if the array changes meanwhile.
engine::Routine RankedPreviewItemsHandler::DisplaySequence(RankedRewardItemsBlock block) {
    // Only logged: the sequence goes on and AddRow does nothing, so the continue button still
    // appears.
    if (!RewardItemBlock || !RootContainer)
        engine::logError("RankedPreviewItemsHandler: the row template or RootContainer is not set; no rows shown");
    for (const engine::AssetRef<CustomGunsDetail>& weapon : block.WeaponsToUnlock) {
        const CustomGunsDetail* gun = weapon.get();
        // Entries are rejected before the wait and so cost no time. Two matching weapons, one skin
        // and one amount take 4 x 0.3 = 1.2 s plus one frame.
        if (!gun || gun->MinRankRequired == 0 || gun->MinRankRequired != block.RankNo) continue;
        co_await engine::waitSeconds(rowDelay);
        // The asset is fetched again because the pointer taken before the wait may no longer be
        // valid; if it is gone, the row is left out.
        if ((gun = weapon.get())) AddRow(gun->weaponDisplayName, gun->WeaponSprite, 0);
    }
    co_await engine::nextFrame();
    for (const engine::AssetRef<SkinsAssetFile>& skin : block.SkinsToUnlock) {
        const SkinsAssetFile* asset = skin.get();
        if (!asset || asset->MinRequiredRank == 0 || asset->MinRequiredRank != block.RankNo) continue;
        co_await engine::waitSeconds(rowDelay);
        if ((asset = skin.get())) AddRow(asset->Name, asset->RenderSprite, 0);
    }
    for (const int amount : block.CurrencyRewards) {
        co_await engine::waitSeconds(rowDelay);
        AddRow("Coins", block.GoldSprite, amount);
    }
    // Reached even when no entry matched, so an empty block does not hold the player up.
    if (engine::SceneObject* button = ContinueButton.get()) button->setActive(true);
}

void RankedPreviewItemsHandler::AddRow(const std::string& name, const std::string& sprite, int quantity) {
    ::RewardItemBlock* row = RewardItemBlock.get();
    engine::SceneObject* container = RootContainer.get();
    if (!row || !container) return;
    engine::Ref<engine::SceneObject> made = engine::create(row->object(), &container->transform());
    // The leading :: names the type, which the member of the same name hides inside this class.
    if (::RewardItemBlock* block = made ? made->find<::RewardItemBlock>() : nullptr)
        block->InitializeData(name, sprite, quantity);
}
