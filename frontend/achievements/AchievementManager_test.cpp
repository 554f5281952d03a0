/*
 * Tests the manager's unlock check, sorting, claim summary and panel switches, and how the first
 * manager lives on through scene loads. Fixtures rewrite loaded achievement assets, and
 * menuManager() wires a manager to panels and texts as a menu scene would. Progress is set
 * straight in the preference store, except where a test goes through AchievementTracker or
 * RanksProfiles to reach the unlock check. Two registered scenes, a menu and an empty match, give
 * the survival test something to travel between.
 */
#include "frontend/achievements/AchievementManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/achievements/AchievementPopup.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/RanksProfiles.h"

namespace {

using engine::Prefs;
using Achievement = engine::AssetRef<AchievementData>;

// A shipped achievement asset given the fixture's data (the change lasts for the test's world).
Achievement achievement(const char* asset, const char* name, const char* key, std::vector<StarInfo> stars) {
    // The data is written into the asset itself, so the achievements used together in one test
    // each load a different asset.
    Achievement a = Achievement::load(asset);
    a->achievementName = name;
    a->icon = std::string(name) + "Icon";
    a->trackingKey = key;
    a->stars = std::move(stars);
    return a;
}

// Target, diamonds, coins and XP per star. The targets of 10, 50 and 100 are what the counter
// values in the tests are chosen around.
const std::vector<StarInfo> tenFiftyHundred = {{10, 0, 100, 50}, {50, 5, 200, 100}, {100, 10, 300, 200}};

std::vector<std::string> queued(const AchievementPopup& popup) {
    std::vector<std::string> out;
    // One string per pop-up, such as "Slayer SlayerIcon 1", so name, icon and 1-based star number
    // are compared at once.
    for (const AchievementPopup::PopupData& p : popup.popupQueue)
        out.push_back(p.achievementName + " " + p.icon + " " + std::to_string(p.starNumber));
    return out;
}

std::vector<std::string> names(const std::vector<Achievement>& list) {
    std::vector<std::string> out;
    for (const Achievement& a : list) out.push_back(a->achievementName);
    return out;
}

// A manager with its summary panel and texts on separate objects of the scene, as a menu has them.
engine::Ref<AchievementManager> menuManager(std::vector<Achievement> list) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("AchievementManager");
    // Kept inactive while the links are filled in, so the manager wakes only at setActive(true)
    // below. A copy lends its links as it wakes and would have nothing to give if it woke earlier.
    o->setActive(false);
    auto& manager = o->add<AchievementManager>();
    manager.achievements = std::move(list);
    manager.achievementPanel = engine::SceneObject::create("AchievementScreen");
    // Both panels start hidden, so a test that finds one active knows the manager opened it.
    manager.achievementPanel->setActive(false);
    manager.achievementSummaryPanel = engine::SceneObject::create("SummaryPanel");
    manager.achievementSummaryPanel->setActive(false);
    manager.summaryMessageText = engine::SceneObject::create("Message")->add<engine::Text>();
    manager.summaryPendingCoinsText = engine::SceneObject::create("Coins")->add<engine::Text>();
    manager.summaryPendingCashText = engine::SceneObject::create("Cash")->add<engine::Text>();
    o->setActive(true);
    // Returned as a reference that goes empty when the object is destroyed, which tells the tests
    // that a later copy is gone.
    return manager.self();
}

}  // namespace

TEST(AchievementManager, UnlockCheckAnnouncesEveryStarPassed) {
    struct Case {
        const char* name;
        const char* key;
        // The addition starts from the stored value: 8 and 52 take the counter from 8 to 60.
        int stored, added;
        std::vector<int> claimedStars;
        bool withPopup;
        std::vector<std::string> popups;
        std::vector<std::string> lines;
    };
    // From 8 to 60 the targets 10 and 50 are passed and 100 is not. 9 plus 1 lands on 10 and
    // counts; 10 plus 5 starts on the target and does not. The last row differs in the first
    // letter's case alone, so no achievement matches.
    const Case cases[] = {
        {"two targets in one addition, in order", "kill_zombie", 8, 52, {}, true,
         {"Slayer SlayerIcon 1", "Slayer SlayerIcon 2"},
         {"[Achievement] Star 1 unlocked for 'Slayer'!", "[Achievement] Star 2 unlocked for 'Slayer'!"}},
        {"a claimed star passed is not announced", "kill_zombie", 8, 52, {0}, true, {"Slayer SlayerIcon 2"},
         {"[Achievement] Star 2 unlocked for 'Slayer'!"}},
        {"landing on a target reaches it", "kill_zombie", 9, 1, {}, true, {"Slayer SlayerIcon 1"},
         {"[Achievement] Star 1 unlocked for 'Slayer'!"}},
        {"starting on a target passes nothing", "kill_zombie", 10, 5, {}, true, {}, {}},
        {"without a pop-up only the lines", "kill_zombie", 0, 100, {}, false, {},
         {"[Achievement] Star 1 unlocked for 'Slayer'!", "[Achievement] Star 2 unlocked for 'Slayer'!",
          "[Achievement] Star 3 unlocked for 'Slayer'!"}},
        {"keys match exactly", "Kill_zombie", 0, 100, {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Ref<AchievementPopup> popup;
        if (c.withPopup) popup = world.spawn<AchievementPopup>("Popup");
        // The second achievement has the same targets under another key, so a check that ignored
        // the key would add lines for Soldier.
        menuManager({achievement("ZombieKills", "Slayer", "kill_zombie", tenFiftyHundred),
                     achievement("EnemyKills", "Soldier", "kill_enemy", tenFiftyHundred)});
        // Written straight to the store, so this step announces nothing; the addition below is the
        // one under test.
        Prefs::setInt(c.key, c.stored);
        for (int star : c.claimedStars) Prefs::setInt(std::string(c.key) + "_STAR_" + std::to_string(star), 1);
        engine::LogCapture log;
        // The tracker stores the sum and reaches the manager through its Instance, so the whole
        // path from a counter addition is covered.
        AchievementTracker::Increment(c.key, c.added);
        std::vector<std::string> lines;
        for (const engine::LogLine& line : log.lines())
            if (line.text.starts_with("[Achievement] Star")) lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
        if (popup) { EXPECT_EQ(queued(*popup), c.popups); }
    }
}

TEST(AchievementManager, TheRankStarIsQueuedWhenTheStoredIndexPassesItsTarget) {
    engine::test::World world;
    auto popup = world.spawn<AchievementPopup>("Popup");
    Achievement rank = achievement("RankUp", "Rising", "PLAYER_RANK", {{5, 0, 100, 50}, {10, 5, 250, 100}});
    menuManager({rank});
    // Raises the stored rank index by one per call and leads to the same unlock check as the
    // tracker.
    RanksProfiles ranks;
    Prefs::setInt("PLAYER_RANK", 3);
    ranks.NewRankAcquired();   // 3 -> 4: claimable (shown rank 5), but not announced
    EXPECT_EQ(rank->GetHighestClaimableStarIndex(), 0);
    EXPECT_TRUE(popup->popupQueue.empty());
    ranks.NewRankAcquired();   // 4 -> 5
    EXPECT_EQ(queued(*popup), std::vector<std::string>{"Rising RisingIcon 1"});
}

TEST(AchievementManager, SortsClaimableThenInProgressThenCompleted) {
    engine::test::World world;
    // A single star at target 1, so a counter of 1 or more reaches it.
    const std::vector<StarInfo> one = {{1, 0, 10, 0}};
    Achievement done = achievement("EnemyKills", "Done", "kill_enemy", one);
    Achievement open = achievement("EnemyHeadshots", "Open", "headshot_enemy", one);
    Achievement first = achievement("ZombieKills", "First", "kill_zombie", tenFiftyHundred);
    Achievement second = achievement("Missions", "Second", "mission_Completed", one);
    Achievement none = achievement("RankUp", "NoStars", "PLAYER_RANK", {});
    // Counter 1 with its flag set completes "Done". The zombie counter of 60 with star 0 claimed
    // still leaves the star at 50 waiting, so "First" is claimable although partly claimed.
    // "Second" is reached at 3, and "Open" has no counter and stays in progress.
    Prefs::setInt("kill_enemy", 1);
    Prefs::setInt("kill_enemy_STAR_0", 1);
    Prefs::setInt("kill_zombie", 60);
    Prefs::setInt("kill_zombie_STAR_0", 1);
    Prefs::setInt("mission_Completed", 3);
    auto manager = menuManager({done, open, first, second, none});
    // "First" stands ahead of "Second" and "Done" ahead of "NoStars" because that is their order
    // in the list; the groups themselves do not sort.
    EXPECT_EQ(names(manager->GetSortedAchievements()),
              (std::vector<std::string>{"First", "Second", "Open", "Done", "NoStars"}));
    // The two flags planted above, one of them on an achievement that is not complete.
    EXPECT_EQ(manager->GetTotalClaimedStars(), 2);
    EXPECT_EQ(manager->GetClaimableCount(), 2);
    EXPECT_EQ(manager->GetAllAchievements().size(), 5u);
}

TEST(AchievementManager, SummaryOpensOnlyWithSomethingToClaim) {
    struct Case {
        const char* name;
        int zombies, missions;
        bool firstZombieStarClaimed;
        bool opens;
    };
    // In the second row the counter of 20 reaches only the star at 10, which is claimed, so
    // nothing is waiting. In the third, 60 leaves the star at 50 and the single mission star is
    // reached at 1, which makes two achievements.
    for (const Case& c : {Case{"fresh", 0, 0, false, false},
                          Case{"claimed and in progress", 20, 0, true, false},
                          Case{"two to claim", 60, 1, true, true}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto manager = menuManager({achievement("ZombieKills", "Slayer", "kill_zombie", tenFiftyHundred),
                                    achievement("Missions", "Veteran", "mission_Completed", {{1, 5, 100, 0}})});
        Prefs::setInt("kill_zombie", c.zombies);
        Prefs::setInt("mission_Completed", c.missions);
        if (c.firstZombieStarClaimed) Prefs::setInt("kill_zombie_STAR_0", 1);
        engine::LogCapture log;
        manager->ShowAchievementSummaryPanel();
        EXPECT_EQ(manager->achievementSummaryPanel->activeSelf(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(log.contains("[AchievementManager] No claimable achievements. Summary panel will not open."));
            // The refusal comes before any text is written.
            EXPECT_EQ(manager->summaryMessageText->text, "");
            continue;
        }
        EXPECT_EQ(manager->summaryMessageText->text, "You have 2 Achievements to claim");
        EXPECT_EQ(manager->summaryPendingCoinsText->text, "300");   // 200 of the second zombie star + 100
        // 5 diamonds from the second zombie star and 5 from the mission star.
        EXPECT_EQ(manager->summaryPendingCashText->text, "10");
        EXPECT_TRUE(log.contains("[AchievementManager] Summary Panel | Claimable: 2 | Pending Coins: 300, Cash: 10"));
        manager->HideAchievementSummaryPanel();
        EXPECT_FALSE(manager->achievementSummaryPanel->activeSelf());
    }
}

TEST(AchievementManager, SummaryWithoutAPanelWarnsAfterTheTexts) {
    engine::test::World world;
    auto manager = menuManager({achievement("Missions", "Veteran", "mission_Completed", {{1, 5, 100, 0}})});
    // Emptying the panel and one of the texts shows that each link is checked by itself: the
    // message is still written and the missing cash text is skipped.
    manager->achievementSummaryPanel = {};
    manager->summaryPendingCashText = {};
    Prefs::setInt("mission_Completed", 1);
    engine::LogCapture log;
    manager->ShowAchievementSummaryPanel();
    EXPECT_EQ(manager->summaryMessageText->text, "You have 1 Achievements to claim");
    // Exactly one warning, so the emptied cash text adds none of its own.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_FALSE(log.contains("Summary Panel |"));
    manager->HideAchievementSummaryPanel();   // nothing to hide
}

TEST(AchievementManager, PanelOperationsShowAndHideTheScreen) {
    engine::test::World world;
    // An empty list is enough, since the panel switches never look at the achievements.
    auto manager = menuManager({});
    manager->OpneAchievemntPanel();
    EXPECT_TRUE(manager->achievementPanel->activeSelf());
    manager->DisableAchievementPanel();
    EXPECT_FALSE(manager->achievementPanel->activeSelf());
    manager->EnableAchievementPanel();
    EXPECT_TRUE(manager->achievementPanel->activeSelf());
}

namespace {
// Counts how often the menu scene was built, so its body can give each visit a different
// achievement. The survival test sets it back to 0 before its first load.
int menuVisits = 0;
// Refers to the manager of the latest visit, which the test can't otherwise get at because the
// scene body makes it.
engine::Ref<AchievementManager> lastMenuManager;
}  // namespace

// A menu scene with its own manager; the second visit's manager lists a different achievement.
ENGINE_SCENE(AchievementManagerTestMenu) {
    // Raised before the manager is made, so the first visit sees 1 and lists "Veteran"; later
    // visits list "Soldier".
    ++menuVisits;
    lastMenuManager = menuManager({achievement(menuVisits == 1 ? "Missions" : "EnemyKills", menuVisits == 1 ? "Veteran" : "Soldier",
                             menuVisits == 1 ? "mission_Completed" : "kill_enemy", {{1, 0, 100, 0}})});
}
// Has no manager and no panels, so after this load the survivor is left with empty links.
ENGINE_SCENE(AchievementManagerTestMatch) {}

TEST(AchievementManager, TheFirstManagerSurvivesAndTakesALaterMenusPanels) {
    engine::test::World world;
    menuVisits = 0;
    ASSERT_TRUE(engine::Scenes::load("AchievementManagerTestMenu"));
    world.frame();
    engine::Ref<AchievementManager> first = AchievementManager::Instance;
    ASSERT_TRUE(first);

    engine::Scenes::load("AchievementManagerTestMatch");
    // The load is followed by two frames before anything is checked, so the old scene and its
    // objects are gone by then.
    world.runFrames(2);
    ASSERT_TRUE(first);   // kept across the load
    EXPECT_EQ(AchievementManager::Instance, first);
    EXPECT_FALSE(first->achievementSummaryPanel);   // the menu's panel went with its scene
    EXPECT_FALSE(first->achievementPanel);
    Prefs::setInt("mission_Completed", 1);
    first->ShowAchievementSummaryPanel();   // no panel: only the warning, no crash
    // With the screen's link empty this call does nothing.
    first->OpneAchievemntPanel();

    engine::Scenes::load("AchievementManagerTestMenu");
    world.runFrames(2);
    EXPECT_EQ(AchievementManager::Instance, first);
    EXPECT_FALSE(lastMenuManager);   // the copy destroyed itself
    // The links are live again because the copy lent its own before it was destroyed.
    ASSERT_TRUE(first->achievementSummaryPanel);
    ASSERT_TRUE(first->achievementPanel);
    // Still the first visit's list: the copy hands over panels and texts but not its achievements,
    // so "Soldier" does not appear.
    EXPECT_EQ(names(first->GetAllAchievements()), std::vector<std::string>{"Veteran"});
    // The mission star is still unclaimed from the match, so the survivor now has both something
    // to claim and a panel to open.
    first->ShowAchievementSummaryPanel();
    EXPECT_TRUE(first->achievementSummaryPanel->activeSelf());
    EXPECT_EQ(first->summaryMessageText->text, "You have 1 Achievements to claim");
    first->OpneAchievemntPanel();
    EXPECT_TRUE(first->achievementPanel->activeSelf());
}

TEST(AchievementManager, ASecondManagerKeepsTheFirstsLinks) {
    engine::test::World world;
    auto first = menuManager({});
    // Remembered before the second manager wakes, to compare by identity afterwards.
    const engine::Ref<engine::SceneObject> panel = first->achievementSummaryPanel;
    auto second = menuManager({});
    // The copy's destruction takes effect within the frame, so its reference is checked after
    // this.
    world.frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(AchievementManager::Instance, first);
    // The first manager's links were alive, so the copy had nothing to replace.
    EXPECT_EQ(first->achievementSummaryPanel, panel);
}
