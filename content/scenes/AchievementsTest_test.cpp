/*
 * Loads the achievements scene in a test world and reaches the manager and the pop-up through
 * their static instances, after two frames have run. One test checks the registry's list, raises a
 * counter in the preferences, reads the summary's texts and closes it by its button. The other
 * leaves the summary open and counts allocations over idle frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/achievements/AchievementPopup.h"

TEST(AchievementsTest, ServicesListTheFiveAchievementsAndCloseTheirSummary) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("AchievementsTest"));
    world.runFrames(2);
    ASSERT_TRUE(AchievementManager::Instance);
    ASSERT_TRUE(AchievementPopup::Instance);
    AchievementManager& manager = *AchievementManager::Instance;
    std::vector<std::string> assets;
    for (const auto& a : manager.GetAllAchievements()) assets.push_back(a.name());
    // This is the registry's own order, not the alphabetical one of the asset folder.
    EXPECT_EQ(assets, (std::vector<std::string>{"EnemyKills", "EnemyHeadshots", "ZombieKills", "Missions", "RankUp"}));
    EXPECT_FALSE(AchievementPopup::Instance->popupPanel->activeSelf());   // hidden until it shows

    // Written straight to the preferences, past the tracker, and before the panel opens, because
    // its texts are made on opening. Thirty kills leave one achievement to claim, worth 100 coins
    // and no cash.
    engine::Prefs::setInt("kill_zombie", 30);
    manager.ShowAchievementSummaryPanel();
    ASSERT_TRUE(manager.achievementSummaryPanel);
    EXPECT_TRUE(manager.achievementSummaryPanel->activeInHierarchy());
    EXPECT_EQ(manager.summaryMessageText->text, "You have 1 Achievements to claim");
    EXPECT_EQ(manager.summaryPendingCoinsText->text, "100");
    EXPECT_EQ(manager.summaryPendingCashText->text, "0");
    engine::Transform* close = manager.achievementSummaryPanel->transform().find("CloseBtn");
    ASSERT_NE(close, nullptr);
    close->object().find<engine::Button>()->onClick.raise();
    EXPECT_FALSE(manager.achievementSummaryPanel->activeSelf());
}

// Nothing of the achievements runs per frame.
TEST(AchievementsTest, IdleWithTheSummaryOpenAllocatesNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("AchievementsTest"));
    world.runFrames(2);
    ASSERT_TRUE(AchievementManager::Instance);
    engine::Prefs::setInt("kill_zombie", 30);
    AchievementManager::Instance->ShowAchievementSummaryPanel();
    // Lets the opening settle, so its own allocations fall outside the counted scope.
    world.runFrames(3);
    engine::test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
}
