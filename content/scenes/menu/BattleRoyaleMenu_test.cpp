// The battle royale's road in the shipped menu: the tile's entry, the lobby's countdown and its
// hand-over to the intro scene, and the intro's held load of the island.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes/menu/menu_kit.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/GunsSelectionController.h"
#include "modes/battleroyale/BattleRoyaleIntro.h"
#include "modes/battleroyale/BattleRoyaleMatchMaking.h"
#include "modes/battleroyale/BattleRoyaleUI.h"
#include "modes/botmatch/testing/bot_match_content.h"
#include "services/util/SoundsManager.h"

namespace {

// A type the router has no screen for counts as not shown.
bool brMenuShown(const MenueScreensController& router, MenueScreenType type) {
    const MenueScreen* screen = router.GetScreen(type);
    return screen && screen->object().activeSelf();
}

// Loads the menu and gives each test its world, log and router. Members are built before the
// constructor body runs, so the log capture already exists while the scene loads. A constructor
// cannot use fatal assertions, so each test has to check router itself before using it.
struct BRMenuRun {
    BRMenuRun() {
        EXPECT_TRUE(engine::Scenes::load("MainMenue"));
        world.runUntil(1.5);
        router = MenueScreensController::instance.get();
    }
    // Needs a valid router. Returns null when the tile or its entry is missing, which the tests
    // assert on.
    BattleRoyaleUI* entry() const {
        engine::SceneObject* tile = menu_kit::child(router->object(), "MainGearScreen/BattleRoyale");
        return tile ? tile->find<BattleRoyaleUI>() : nullptr;
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }

    engine::test::World world;
    engine::LogCapture log;
    MenueScreensController* router = nullptr;
};

}  // namespace

// Steps the world frame by frame and notes when each change is first seen, in seconds since the
// lobby opened. It stops at the intro scene or after 20 seconds, so a stalled countdown fails the
// checks instead of hanging.
TEST(BattleRoyaleMenu, TheLobbyCountsEightToZeroAndTheIntroLoadsAboutSixteenSecondsAfterItsStart) {
    BRMenuRun run;
    // Created before the lobby opens, so that the start event is recorded.
    bot_match_test::RecordingAds ads;
    ASSERT_TRUE(run.router);
    GameUtils::ModeSelectedName = "BattleRoyale";
    // Set to true so that the moment the lobby turns it off can be timed.
    GameUtils::DoHideLeftBannerAd = true;
    run.router->OpenNewScreen(MenueScreenType::MultiplayerMatchMakingScreen_BR);
    MenueScreen* screen = run.router->GetScreen(MenueScreenType::MultiplayerMatchMakingScreen_BR);
    ASSERT_TRUE(screen);
    BattleRoyaleMatchMaking* lobby = screen->object().find<BattleRoyaleMatchMaking>();
    ASSERT_TRUE(lobby && lobby->CounterTxt && lobby->LoadingScreen);
    // The ticks and the final sound go through the menu's sound ring, one source each.
    const SoundsManager* sounds = SoundsManager::instance.get();
    ASSERT_TRUE(sounds);
    // The index moves on by one for each sound, so its difference from this value counts the
    // sounds started since. That holds only while the index does not wrap round in between.
    const int ringBefore = sounds->currentPooledSource;

    const double start = engine::unscaledTime();
    std::vector<std::pair<std::string, double>> shown;
    double loadingAt = -1.0, introAt = -1.0, bannerAt = -1.0;
    int soundsAtZero = -1, soundsAtLoading = -1;
    while (engine::unscaledTime() < start + 20.0 && introAt < 0.0) {
        run.world.frame();
        const double t = engine::unscaledTime() - start;
        // Once the menu scene is gone, lobby points at a destroyed object. This check must
        // therefore stay ahead of the reads below, and continue skips them for the rest of the
        // run.
        if (!run.router || !MenueScreensController::instance) {
            if (engine::Scenes::active() && engine::Scenes::active()->name() == "BattleRoyaleIntroScene") introAt = t;
            continue;
        }
        const std::string text = lobby->CounterTxt->text;
        // Stores a text only when it changes, so the countdown from 8 to 0 leaves nine entries
        // however many frames each number lasts.
        if (shown.empty() || shown.back().first != text) {
            shown.emplace_back(text, t);
            if (text == "0") soundsAtZero = sounds->currentPooledSource - ringBefore;
        }
        // A negative time means not seen yet, so only the first frame with the loading screen is
        // kept.
        if (loadingAt < 0.0 && lobby->LoadingScreen->activeSelf()) {
            loadingAt = t;
            soundsAtLoading = sounds->currentPooledSource - ringBefore;
        }
        if (bannerAt < 0.0 && !GameUtils::DoHideLeftBannerAd) bannerAt = t;
    }
    ASSERT_EQ(shown.size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        SCOPED_TRACE(i);
        // Entry i must show 8 - i at second i: "8" at 0, "5" at 3, "0" at 8.
        EXPECT_EQ(shown[static_cast<size_t>(i)].first, std::to_string(8 - i));
        EXPECT_NEAR(shown[static_cast<size_t>(i)].second, static_cast<double>(i), 0.05);
    }
    // Eight ticks have started by the frame that shows "0"; the ninth sound, the final one,
    // follows before the loading screen appears.
    EXPECT_EQ(soundsAtZero, 8);
    EXPECT_EQ(soundsAtLoading, 9);
    // The steps after zero add up: 8 seconds of counting and 1.2 more bring the banner change at
    // 9.2, one further second the loading screen at 10.2, and another six the intro at 16.2.
    EXPECT_NEAR(bannerAt, 9.2, 0.1);
    EXPECT_NEAR(loadingAt, 10.2, 0.1);
    EXPECT_NEAR(introAt, 16.2, 0.1);
    // The start must be logged exactly once, and the same event must also reach the ads recorder.
    EXPECT_EQ(engine::test::linesExactly(run.log, "BattleRoyale_Started"), 1);
    const std::vector<std::string> events = ads.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "BattleRoyale_Started"), events.end());
}

TEST(BattleRoyaleMenu, TheEntryNamesTheModeAndWithoutWeaponScreensOpensNothingItself) {
    BRMenuRun run;
    ASSERT_TRUE(run.router);
    BattleRoyaleUI* entry = run.entry();
    ASSERT_TRUE(entry);
    // A different mode is set first, so the later check proves that the entry changed it.
    GameUtils::ModeSelectedName = "TeamDeathMatch";
    const auto level = entry->ModeAssetFile;
    ASSERT_TRUE(level);
    MenueSelectionStats::Shared()->selectedLevel = {};

    // Empties the lists the menu filled in, then calls the entry directly rather than through the
    // button. BRLobbyShortcut therefore does not run, and the main screen must stay open.
    entry->weaponSelectionController.clear();
    entry->characterSelectionController.clear();
    entry->ModeSelected();
    run.seconds(0.5);
    EXPECT_EQ(GameUtils::ModeSelectedName, "BattleRoyale");
    EXPECT_TRUE(brMenuShown(*run.router, MenueScreenType::MainGearScreen));
    // Without weapon screens the entry leaves the level unselected, although it holds one.
    EXPECT_FALSE(MenueSelectionStats::Shared()->selectedLevel);
}

TEST(BattleRoyaleMenu, TheButtonChainsTheWeaponAndCharacterScreensToTheLobby) {
    BRMenuRun run;
    ASSERT_TRUE(run.router);
    BattleRoyaleUI* entry = run.entry();
    ASSERT_TRUE(entry);
    // The sizes are asserted first because element 0 of each list is read next.
    ASSERT_EQ(entry->weaponSelectionController.size(), 1u);
    ASSERT_EQ(entry->characterSelectionController.size(), 1u);
    GunsSelectionController* weapons = entry->weaponSelectionController[0].get();
    CharacterSelectionController* characters = entry->characterSelectionController[0].get();
    ASSERT_TRUE(weapons && characters);
    MenueSelectionStats::Shared()->selectedLevel = {};

    engine::SceneObject* tile = menu_kit::child(run.router->object(), "MainGearScreen/BattleRoyale");
    // Goes through the button, so both of its handlers run; the weapon screen showing half a
    // second later proves that the shortcut stood aside.
    tile->find<engine::Button>()->onClick.raise();
    run.seconds(0.5);
    EXPECT_EQ(GameUtils::ModeSelectedName, "BattleRoyale");
    EXPECT_TRUE(brMenuShown(*run.router, MenueScreenType::WeaponSelectionScreen));
    // The click wires up the whole chain in advance: weapon equip leads to the character screen,
    // and the character screen leads to the lobby.
    EXPECT_TRUE(weapons->doOpenScreenOnEquip);
    EXPECT_EQ(weapons->specialScreenToOpen.get(), run.router->GetScreen(MenueScreenType::CharacterSelection));
    EXPECT_TRUE(characters->doOpenScreenOnEquip);
    EXPECT_EQ(characters->specialScreenToOpen.get(), run.router->GetScreen(MenueScreenType::MultiplayerMatchMakingScreen_BR));
    // On this path the entry does select its level; the reset above rules out a leftover value.
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedLevel, entry->ModeAssetFile);

    // The weapon screen's equip, then the character screen's continue.
    for (const char* path : {"WeaponSelectionScreen/Equip", "CharacterSelection/Continue"}) {
        SCOPED_TRACE(path);
        engine::SceneObject* button = menu_kit::child(run.router->object(), path);
        ASSERT_TRUE(button && button->find<engine::Button>());
        button->find<engine::Button>()->onClick.raise();
        // Each press needs time to bring up the next screen before its button is used. The wait is
        // also far shorter than the countdown, so the lobby is still open for the last check.
        run.seconds(0.6);
    }
    EXPECT_TRUE(brMenuShown(*run.router, MenueScreenType::MultiplayerMatchMakingScreen_BR));
}
