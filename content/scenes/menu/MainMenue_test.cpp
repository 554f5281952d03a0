/*
 * Loads the shipped menu into a test world, raises button clicks or sends real touches, runs
 * frames, and then reads the router, the hub and the stored preferences. Each test gets its router
 * from loadMenu; shown, button and text turn menu state into values that are easy to compare.
 * loadMenu and button throw when something is missing, so a test stops with a reason instead of
 * following a null pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "content/scenes/menu/menu_kit.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/menu/ButtonPressSoundEffect.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/menu/loading_filler.h"
#include "frontend/selection/CampainController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/StatsScreen.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "services/ads/AdsHandler.h"
#include "services/util/SoundsManager.h"

namespace {

using engine::Prefs;
using T = MenueScreenType;

// The router belongs to the menu just loaded. After another load or a level start the reference
// must not be used, so a test that loads twice takes the second result.
MenueScreensController& loadMenu(engine::test::World& world) {
    if (!engine::Scenes::load("MainMenue")) throw std::runtime_error("no scene MainMenue");
    world.runUntil(engine::unscaledTime() + 0.7);   // the main screen has faded in
    MenueScreensController* router = MenueScreensController::instance.get();
    if (!router) throw std::runtime_error("no router");
    return *router;
}

// Lists every screen whose own active flag is set, so comparing with a list of one also proves
// that no second screen was left on.
std::vector<T> shown(const MenueScreensController& router) {
    std::vector<T> out;
    for (const auto& s : router.availableScreens)
        if (s->object().activeSelf()) out.push_back(s->screenType);
    return out;
}

// The path starts below the router's object and begins with a screen's enum name, as in
// "MainGearScreen/Campaign". The quit prompt's buttons lie outside it.
engine::Button& button(const MenueScreensController& router, const char* path) {
    engine::SceneObject* o = menu_kit::child(router.object(), path);
    engine::Button* b = o ? o->find<engine::Button>() : nullptr;
    if (!b) throw std::runtime_error(std::string("no button ") + path);
    return *b;
}

// A missing label reads "(none)", which matches no expected number, so the comparison fails
// legibly.
std::string text(const engine::Ref<engine::Text>& t) { return t ? t->text : "(none)"; }

}  // namespace

TEST(MainMenue, TheShippedMenuIsWired) {
    engine::test::World world;
    engine::LogCapture log;
    MenueScreensController& router = loadMenu(world);
    EXPECT_EQ(shown(router), std::vector<T>{T::MainGearScreen});
    EXPECT_TRUE(router.exitScreen && router._loading_Filler && router.campainController);
    for (T type : {T::MainGearScreen, T::PlayerStats, T::LevelSelectionScreenCampaign})
        EXPECT_NE(router.GetScreen(type), nullptr) << engine::enumName(type);
    EXPECT_TRUE(router.GetScreen(T::PlayerStats)->showPrerecLoadingScreen);
    EXPECT_TRUE(router._loading_Filler->ISPreRecLoading);

    // Every button clicks; the ring has two sources; no app services of its own.
    std::vector<engine::Button*> buttons;
    engine::findAllOfType(buttons, true);
    // A floor, not an exact count: ten buttons on the main screen, the campaign's Back and the
    // prompt's two already make 13. It keeps the loop below from passing on a nearly empty list.
    ASSERT_GT(buttons.size(), 12u);
    for (const engine::Button* b : buttons)
        EXPECT_NE(b->object().find<ButtonPressSoundEffect>(), nullptr) << b->object().path();
    ASSERT_TRUE(SoundsManager::instance);
    EXPECT_EQ(SoundsManager::instance->pooledAudioSources.size(), 2u);
    EXPECT_EQ(engine::findFirstOfType<AdsHandler>(true), nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 3) << "only the hub's three start lines";
}

// AddInfo and OpenLink are for developers and scene data: no shipped button reaches them. Every
// button but the quit and the level buttons is tapped; the lifetime deaths stay.
TEST(MainMenue, NoShippedButtonAddsDeathsOrOpensALink) {
    engine::test::World world;
    engine::LogCapture log;
    MenueScreensController& router = loadMenu(world);
    const int deaths = MainMenueController::instance->PlayerInfo->GetPlayerDeaths();
    std::vector<engine::Button*> buttons;
    engine::findAllOfType(buttons, true);
    for (engine::Button* b : buttons) {
        const std::string name = b->object().name();
        // "Yes" would quit, and a level button would replace the menu and leave the collected
        // pointers dangling.
        if (name == "Yes" || b->object().find<LevelButton>()) continue;
        // Raising the event skips hit testing, so buttons on hidden screens are tried as well.
        b->onClick.raise();
        world.runFrames(2);
    }
    EXPECT_EQ(MainMenueController::instance->PlayerInfo->GetPlayerDeaths(), deaths);
    EXPECT_EQ(engine::test::linesWith(log, "link"), 0);
    // The same router at the end shows that no tap reloaded the menu on the way.
    EXPECT_EQ(&router, MenueScreensController::instance.get());
}

TEST(MainMenue, ALevelButtonStoresTheLevelAndLoadsItsEnvironment) {
    engine::test::World world;
    MenueScreensController& router = loadMenu(world);
    button(router, "MainGearScreen/Campaign").onClick.raise();
    world.runFrames(3);
    EXPECT_EQ(shown(router), std::vector<T>{T::LevelSelectionScreenCampaign});
    button(router, "LevelSelectionScreenCampaign/LevelList/Content/CampaignL1").onClick.raise();
    world.runFrames(3);
    // The selection is a shared asset, so it can still be read after the menu scene has gone.
    ASSERT_TRUE(MenueSelectionStats::Shared()->selectedLevel);
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedLevel.name(), "CampaignL1");
    EXPECT_NE(engine::Scenes::byName("MiddleEast"), nullptr);
    EXPECT_EQ(engine::Scenes::byName("MainMenue"), nullptr);
}

// The achievement registry outlives the menu that made it: on a later visit its summary still lies
// over the new menu, so a tap on its close button closes it and reaches no level button below.
TEST(MainMenue, OnALaterVisitTheAchievementSummaryTakesTheTapsOverTheMenu) {
    engine::test::World world;
    loadMenu(world);
    AchievementManager* manager = AchievementManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    // Stored before the second load, a count this high puts the first achievement past its goal,
    // so the summary has something to show on that visit.
    Prefs::setInt(manager->achievements[0]->trackingKey, 1000000);
    MenueScreensController& router = loadMenu(world);
    ASSERT_EQ(AchievementManager::Instance.get(), manager);
    button(router, "MainGearScreen/Campaign").onClick.raise();
    world.runFrames(3);
    ASSERT_TRUE(manager->achievementSummaryPanel && manager->achievementSummaryPanel->activeInHierarchy());
    engine::SceneObject* close = menu_kit::child(*manager->achievementSummaryPanel, "CloseBtn");
    ASSERT_NE(close, nullptr);
    // A real touch is needed here: raising onClick would reach the close button whatever lay on
    // top of it.
    menu_kit::Finger finger;
    ASSERT_TRUE(finger.tap(*close));
    // The first pass puts the finger down, the second lifts it, and the third gives the click a
    // frame to take effect.
    for (int i = 0; i < 3; ++i) {
        finger.frameStart();
        world.frame();
    }
    EXPECT_FALSE(manager->achievementSummaryPanel->activeInHierarchy());
    EXPECT_NE(engine::Scenes::byName("MainMenue"), nullptr) << "no level was started under the summary";
    EXPECT_EQ(shown(router), std::vector<T>{T::LevelSelectionScreenCampaign});
}

TEST(MainMenue, BadStoredValuesStillOpenTheMenu) {
    engine::test::World world;
    // The record is cut off JSON and the next two are words where numbers belong; the kill and
    // death totals stay valid, to show that damage in one key does not spread to others.
    Prefs::setString("PlayerMatchesRecordKey", "{\"list\": [1, 2");
    Prefs::setString("Coins", "a lot");
    Prefs::setString("PlayerEntryInMainMenue", "many");
    Prefs::setInt("TOTALKILLS", 12);
    Prefs::setInt("TOTALDEATHS", 4);
    MenueScreensController& router = loadMenu(world);
    EXPECT_EQ(shown(router), std::vector<T>{T::MainGearScreen});
    EXPECT_EQ(text(MainMenueController::instance->coinsTxt), "0");
    // The unreadable visit count is taken as 0 and this visit adds one.
    EXPECT_EQ(Prefs::getInt("PlayerEntryInMainMenue", 0), 1);
    // The broken record is kept under a second key rather than lost.
    EXPECT_TRUE(Prefs::hasKey("PlayerMatchesRecordKey.damaged"));

    button(router, "MainGearScreen/Stats").onClick.raise();
    world.runUntil(engine::unscaledTime() + 1.5);
    ASSERT_EQ(shown(router), std::vector<T>{T::PlayerStats});
    const StatsScreen* stats = router.GetScreen(T::PlayerStats)->object().findInChildren<StatsScreen>();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(text(stats->KillTxt), "12");
    EXPECT_EQ(text(stats->DeathsTxt), "4");
    // The lifetime totals have their own keys, but the recent matches come from the damaged record
    // and so start at 0.
    EXPECT_EQ(text(stats->KillTxt_5Matches), "0");
    EXPECT_FALSE(router._loading_Filler->object().activeSelf()) << "the bar hides once the screen shows";
}

TEST(MainMenue, IdleScreensAllocateNothing) {
    engine::test::World world;
    MenueScreensController& router = loadMenu(world);
    // Warm-up frames let first-use allocations happen before counting starts.
    world.runFrames(60);
    {
        engine::test::AllocationScope allocations;
        world.runFrames(300);
        EXPECT_EQ(allocations.count(), 0u) << "the main screen";
    }
    button(router, "MainGearScreen/Stats").onClick.raise();
    // The wait has to outlast the loading bar and the fade, or the count would take in the
    // transition.
    world.runUntil(engine::unscaledTime() + 1.8);
    ASSERT_EQ(shown(router), std::vector<T>{T::PlayerStats});
    {
        engine::test::AllocationScope allocations;
        world.runFrames(300);
        EXPECT_EQ(allocations.count(), 0u) << "the statistics screen";
    }
}
