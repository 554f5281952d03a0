// The rank-up panel every result screen places on its canvas (inactive; the result code enables
// it): the previous, new and next rank with their badges, the "You beat" line, the XP bar and the
// continue button that closes the panel and opens the placing screen's `rewardPanel`. Inside it
// waits the preview of what each of the first ranks unlocks, with its row template
// "RewardItemRow"; the shipped weapons sit in the block of their rank gate.
#include <string>

#include "content/templates/RankUpPanel.h"
#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RankedPreviewItemsHandler.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/RewardItemBlock.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace {

using content_ui::label;
using content_ui::widget;

constexpr int previewedRanks = 5;                         // blocks for rank indices 0 .. 4
// Asset names, loaded below as `CustomGunsDetail`. A weapon added here shows up only if its rank
// gate is one of the previewed ranks.
constexpr const char* shippedWeapons[] = {"AK47", "M1911"};

// Makes the object fill its parent: the corners sit at 0 and 1 and nothing is added to the size.
// The object must already have a `UiRect`, since the result of the lookup is used unchecked.
void rankUpStretch(engine::SceneObject& o) {
    auto& rect = *o.find<engine::UiRect>();
    rect.lo = {0.0f, 0.0f};
    rect.hi = {1.0f, 1.0f};
    rect.grow = {0.0f, 0.0f};
}

// Pictures made here don't catch the pointer, so a badge or icon can't take a click meant for a
// button.
engine::Image& image(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
    auto& i = widget(parent, name, pos, size)->add<engine::Image>();
    i.catchesPointer = false;
    return i;
}

// The button comes back inactive and without a click action. The caller binds `onClick` and hands
// the button to the component that keeps it.
engine::SceneObject& rankUpButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos, const char* text) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, pos, {320.0f, 90.0f});
    o->add<engine::Image>().color = {0.2f, 0.55f, 0.25f, 1.0f};
    o->add<engine::Button>();
    label(*o, "Label", {0.0f, 0.0f}, {300.0f, 80.0f}, 34, text);
    o->setActive(false);
    return *o;
}

// A badge with its rank name below it.
void rankSlot(engine::SceneObject& panel, const char* name, float x, float badgeSize, engine::Ref<engine::Image>& badge,
              engine::Ref<engine::Text>& rankName) {
    // The slot grows with its badge. For a badge of 220 it is 280 by 300: the badge spans y -80 to
    // 140 and the name, centred at -120, spans -145 to -95, which leaves a gap of 15. For 140 the
    // name sits at -80 with the same gap.
    engine::Ref<engine::SceneObject> slot = widget(panel, name, {x, 60.0f}, {badgeSize + 60.0f, badgeSize + 80.0f});
    badge = image(*slot, "Badge", {0.0f, 30.0f}, {badgeSize, badgeSize});
    rankName = label(*slot, "RankName", {0.0f, -badgeSize * 0.5f - 10.0f}, {badgeSize + 60.0f, 50.0f}, 28);
}

// Prepares the handler's data and containers but makes no reward rows: the handler gets the row
// template, the container to put rows in and one block per rank, and is then passed to `shift`.
void buildPreview(engine::SceneObject& panel, RankShiftcontroller& shift) {
    engine::Ref<engine::SceneObject> preview = widget(panel, "RankPreview", {0.0f, 0.0f}, {0.0f, 0.0f});
    rankUpStretch(*preview);
    preview->add<engine::Image>().color = {0.02f, 0.03f, 0.08f, 0.95f};
    auto& handler = preview->add<RankedPreviewItemsHandler>();
    label(*preview, "Title", {0.0f, 420.0f}, {900.0f, 80.0f}, 44, "New rank rewards");

    engine::Ref<engine::SceneObject> rows = widget(*preview, "Rows", {0.0f, 60.0f}, {720.0f, 600.0f});
    auto& layout = rows->add<engine::LinearLayout>();
    layout.vertical = true;
    layout.spacing = 12.0f;
    layout.alignment = engine::ChildAlign::UpperCenter;
    handler.RootContainer = rows;

    engine::SceneObject& next = rankUpButton(*preview, "ContinueButton", {0.0f, -400.0f}, "Continue");
    // Continue only switches the preview off; the rank-up panel around it stays as it is.
    next.find<engine::Button>()->onClick.bind(*preview, "setActive", false);
    handler.ContinueButton = next;

    // If the row template isn't registered, the field keeps its default and the rest of the
    // preview is still built. A template that is found must carry a `RewardItemBlock` on its root.
    if (engine::SceneObject* row = engine::Templates::get("RewardItemRow"))
        handler.RewardItemBlock = *row->find<RewardItemBlock>();

    // Loaded once, outside the loop, and shared by all the blocks.
    const engine::AssetRef<RanksProfiles> ranks = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    for (int rank = 0; rank < previewedRanks; ++rank) {
        RankedRewardItemsBlock block;
        block.RankNo = rank;
        block.PlayerRankProfile = ranks;
        block.GoldSprite = "Coin";
        for (const char* name : shippedWeapons) {
            const auto weapon = engine::AssetRef<CustomGunsDetail>::load(name);
            // A weapon with `MinRankRequired` 3 lands in the block with `RankNo` 3 only; one gated
            // at 7 lands in none, as the loop ends at 4. An asset that fails to load is skipped.
            if (weapon && weapon->MinRankRequired == rank) block.WeaponsToUnlock.push_back(weapon);
        }
        // A block is added even when no weapon belongs to it, so the position in `RankedRewards`
        // equals `RankNo`.
        handler.RankedRewards.push_back(block);
    }
    preview->setActive(false);
    shift.RankRewardsHandler = handler;
}

}  // namespace

// The row is 680 wide, so x runs from -340 to 340. The icon covers -320 to -240, the name -220 to
// 180 and the quantity 190 to 330, so the three don't overlap; widening one means moving its
// neighbours.
ENGINE_TEMPLATE(RewardItemRow) {
    auto& rect = root.add<engine::UiRect>();
    rect.grow = {680.0f, 96.0f};
    root.add<engine::Image>().color = {0.12f, 0.14f, 0.2f, 0.9f};
    auto& row = root.add<RewardItemBlock>();
    row.DisplayIconImg = image(root, "Icon", {-280.0f, 0.0f}, {80.0f, 80.0f});
    engine::Text& name = label(root, "NameTxt", {-20.0f, 0.0f}, {400.0f, 70.0f}, 32);
    name.alignment = engine::TextAlign::MiddleLeft;
    row.ItemNameTxt = name;
    row.ItemQuantity = label(root, "QuantityTxt", {260.0f, 0.0f}, {140.0f, 70.0f}, 32);
}

// Adds the controller early because the later steps write the parts they make straight into its
// fields. The main panel, the XP bar, the continue button and the preview are each left inactive,
// so enabling the root alone shows just the backdrop and title until they are switched on.
void rankup_content::buildRankUpPanel(engine::SceneObject& root) {
    root.add<engine::UiRect>();
    rankUpStretch(root);
    root.add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.85f};
    auto& shift = root.add<RankShiftcontroller>();
    shift.RankProfiles = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    label(root, "Title", {0.0f, 420.0f}, {900.0f, 90.0f}, 56, "RANK UP!");

    engine::Ref<engine::SceneObject> main = widget(root, "MainRankPanel", {0.0f, 40.0f}, {1400.0f, 560.0f});
    main->add<engine::Image>().color = {0.08f, 0.1f, 0.16f, 0.95f};
    // The slot writes its badge and name into the two `shift` fields passed by reference, so their
    // order in the call matters: image first, then text.
    rankSlot(*main, "PreviousRank", -480.0f, 140.0f, shift.PreviousRankImg, shift.PreviousRankName);
    rankSlot(*main, "CurrentRank", 0.0f, 220.0f, shift.CurrentAcquiredRankImg, shift.CurrentAcquiredRankName);
    rankSlot(*main, "NextRank", 480.0f, 140.0f, shift.NextRankImg, shift.NextRankName);
    shift.CurrentAcquiredRank = label(*main, "CurrentAcquiredRank", {0.0f, 230.0f}, {600.0f, 70.0f}, 44);
    // Kept from rank index 10 on, where the panel writes no percentage.
    shift.BeatTxt = label(*main, "BeatTxt", {0.0f, -230.0f}, {1100.0f, 60.0f}, 30, "You are among the best players");
    main->setActive(false);
    shift.MainRankPanel = main;

    engine::Ref<engine::SceneObject> bar = widget(root, "FillBarBg", {0.0f, -300.0f}, {900.0f, 50.0f});
    bar->add<engine::Image>().color = {0.15f, 0.15f, 0.15f, 1.0f};
    engine::Ref<engine::SceneObject> fill = widget(*bar, "Fill", {0.0f, 0.0f}, {0.0f, 0.0f});
    // The zero size given above is replaced here, so the fill follows the size of the bar.
    rankUpStretch(*fill);
    auto& fillImage = fill->add<engine::Image>();
    fillImage.color = {0.95f, 0.75f, 0.1f, 1.0f};
    fillImage.imageType = engine::ImageType::Filled;
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    fillImage.catchesPointer = false;
    // Starts empty. The amount is a share of the width: 0.5 would cover 450 of the bar's 900.
    fillImage.setFillAmount(0.0f);
    shift.FillBarImg = fillImage;
    shift.NextRankXp = label(*bar, "NextRankXp", {0.0f, 0.0f}, {900.0f, 50.0f}, 30);
    // A child of the bar although it sits above it, so it appears and disappears together with the
    // bar.
    shift.AcquiredRankXp = label(*bar, "AcquiredRankXp", {0.0f, 50.0f}, {900.0f, 40.0f}, 24);
    bar->setActive(false);
    shift.FillBarBg = bar;

    engine::SceneObject& next = rankUpButton(root, "ContinueButton", {0.0f, -420.0f}, "Continue");
    // The method is bound by its name as a string, so a rename in the controller must be repeated
    // here.
    next.find<engine::Button>()->onClick.bind(shift, "CloseAndShowRewardPanel");
    shift.ContinueButton = next;

    // Comes last, which makes the preview the last child of the root, after the panel and button
    // it covers.
    buildPreview(root, shift);
    root.setActive(false);
}

ENGINE_TEMPLATE(RankUpPanel) { rankup_content::buildRankUpPanel(root); }
