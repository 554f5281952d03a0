#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RankedPreviewItemsHandler.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/RewardItemBlock.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace {

RankShiftcontroller& scenePanel() {
    RankShiftcontroller* shift = engine::findFirstOfType<RankShiftcontroller>(true);
    if (!shift) throw std::runtime_error("no rank-up panel in the scene");
    return *shift;
}

// The test scene's panel, handed 1000 XP reached and 150 to add, enabled on a fresh store.
RankShiftcontroller& enabledScenePanel(engine::test::World& world) {
    if (!engine::Scenes::load("RankUpTest")) throw std::runtime_error("no scene RankUpTest");
    world.runFrames(2);
    RankShiftcontroller& shift = scenePanel();
    shift.Init(1000.0f, 150.0f);
    shift.object().setActive(true);
    return shift;
}

std::vector<std::string> rowNames(const RankedPreviewItemsHandler& preview) {
    std::vector<std::string> names;
    engine::Transform& rows = preview.RootContainer->transform();
    for (size_t i = 0; i < rows.childCount(); ++i)
        names.push_back(rows.child(i).object().find<RewardItemBlock>()->ItemNameTxt->text);
    return names;
}

}  // namespace

// What every result screen places: inactive until enabled, over the shipped rank table, with the
// preview's blocks 0 to 4 listing each shipped weapon under its gate and no test mode.
TEST(RankUpPanel, TheShippedTemplateIsWiredAndNeverTesting) {
    engine::test::World world;
    engine::SceneObject* panel = engine::Templates::get("RankUpPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    const RankShiftcontroller* shift = panel->find<RankShiftcontroller>();
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->RankProfiles.name(), "RanksProfiles");
    for (const auto* part : {&shift->MainRankPanel, &shift->FillBarBg, &shift->ContinueButton}) {
        ASSERT_TRUE(*part);
        EXPECT_FALSE((*part)->activeSelf());
    }
    EXPECT_TRUE(shift->CurrentAcquiredRank && shift->NextRankXp && shift->FillBarImg && shift->BeatTxt);
    EXPECT_FALSE(shift->rewardPanel);   // the placing screen's next panel

    std::vector<RankedPreviewItemsHandler*> handlers;
    panel->findAllInChildren<RankedPreviewItemsHandler>(handlers, true);
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(shift->RankRewardsHandler.get(), handlers[0]);
    for (const RankedPreviewItemsHandler* preview : handlers) {
        EXPECT_FALSE(preview->IsTesting);
        ASSERT_TRUE(preview->RewardItemBlock && preview->RootContainer && preview->ContinueButton);
        ASSERT_EQ(preview->RankedRewards.size(), 5u);
        for (size_t rank = 0; rank < preview->RankedRewards.size(); ++rank) {
            const RankedRewardItemsBlock& block = preview->RankedRewards[rank];
            EXPECT_EQ(block.RankNo, static_cast<int>(rank));
            EXPECT_EQ(block.PlayerRankProfile.name(), "RanksProfiles");
            EXPECT_TRUE(block.CurrencyRewards.empty());   // nothing pays them, so none is promised
            for (const auto& weapon : block.WeaponsToUnlock) EXPECT_EQ(weapon->MinRankRequired, block.RankNo);
        }
    }
    std::vector<std::string> listed;
    for (const auto& weapon : handlers[0]->RankedRewards[0].WeaponsToUnlock) listed.push_back(weapon.name());
    EXPECT_EQ(listed, (std::vector<std::string>{"AK47", "M1911"}));   // both ungated today
}

// The test scene's panel from a fresh store to its continue button, pressed as the content binds
// it: the reward panel opens and the rank-up panel is gone.
TEST(RankUpPanel, TheContinueButtonClosesThePanelIntoTheRewardPanel) {
    engine::test::World world;
    RankShiftcontroller& shift = enabledScenePanel(world);
    EXPECT_EQ(shift.CurrentAcquiredRank->text, "Rank <color=yellow>2");
    EXPECT_EQ(engine::Prefs::getInt("PLAYER_RANK", 0), 1);
    world.runUntil(5.0);
    ASSERT_TRUE(shift.ContinueButton->activeInHierarchy());
    EXPECT_EQ(shift.NextRankXp->text, "1250/2500");
    shift.ContinueButton->find<engine::Button>()->onClick.raise();
    EXPECT_FALSE(shift.object().activeSelf());
    ASSERT_TRUE(shift.rewardPanel);
    EXPECT_TRUE(shift.rewardPanel->activeInHierarchy());
}

TEST(RankUpPanel, ThePreviewTestScenePlaysTheRankThreeBlock) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("RankUpPreviewTest"));
    world.runUntil(2.0);
    const RankedPreviewItemsHandler* preview = scenePanel().RankRewardsHandler.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(rowNames(*preview), (std::vector<std::string>{"Rank Three Rifle", "Coins"}));
    EXPECT_TRUE(preview->ContinueButton->activeInHierarchy());
    EXPECT_FALSE(scenePanel().object().activeSelf());   // no rank-up in the preview's test
    EXPECT_FALSE(engine::Prefs::hasKey("PLAYER_RANK"));
}

// The bar's run on a real canvas, texts laid out and drawn: nothing allocated per frame.
TEST(RankUpPanel, TheBarRunOnTheCanvasAllocatesNothing) {
    engine::test::World world;
    RankShiftcontroller& shift = enabledScenePanel(world);
    world.runUntil(2.2);
    ASSERT_TRUE(shift.FillBarBg->activeInHierarchy());
    {
        engine::test::AllocationScope scope;
        world.runUntil(3.9);
        EXPECT_EQ(scope.count(), 0u);
    }
    world.runUntil(4.3);
    ASSERT_TRUE(shift.ContinueButton->activeInHierarchy());
    engine::test::AllocationScope scope;
    world.runUntil(6.0);
    EXPECT_EQ(scope.count(), 0u);
}
