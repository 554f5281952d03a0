/*
 * Runs the random map spin frame by frame in a simulated world and checks what it shows, what it
 * picks and how long it takes. A rig builds three map tiles and the selector, a tap starts the
 * spin, and the result is read back from the shared MenueSelectionStats, which tiles and selector
 * use too. The maps are listed when the selector is enabled, so a test marks maps as played before
 * it builds the rig, and creates the world before both.
 */
#include "frontend/selection/RandomMapSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MultiplayerMapComponent.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace {

using bot_match_test::mapTestLevel;
using bot_match_test::mapTestMode;

// The team deathmatch map screen: Desert, Harbour (both free) and the locked Dome, then the
// "Random" tile over all three.
struct SpinnerScreen {
    // In the order Desert, Harbour, Dome; tests rely on indexes 0 and 1 being the free maps.
    std::vector<MultiplayerMapComponent*> tiles;
    RandomMapSelector* spinner = nullptr;
    MenueScreensController* router = nullptr;

    // The mode is chosen first, then the tiles are activated, and the selector is enabled last, so
    // its lists are built from tiles that already know the mode.
    SpinnerScreen() {
        router = &bot_match_test::botMatchRouter();
        MenueSelectionStats::Shared()->modeSelected = mapTestMode("TdmMode");
        for (const char* map : {"DesertTdm", "HarbourTdm", "DomeTdm"}) {
            MultiplayerMapComponent& tile = bot_match_test::mapTile({{mapTestMode("TdmMode"), mapTestLevel(map)}}, map);
            // Map name plus "Picture", so a test can match the chosen level with the sprite:
            // selected() "DesertTdm" goes with "DesertTdmPicture".
            tile.mapSprite = std::string(map) + "Picture";
            tile.object().setActive(true);
            tiles.push_back(&tile);
        }
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Random");
        // Inactive while its fields are set; otherwise enabling would run with no tiles, image or
        // text.
        o->setActive(false);
        spinner = &o->add<RandomMapSelector>();
        spinner->menuStats = MenueSelectionStats::Shared();
        for (MultiplayerMapComponent* tile : tiles) spinner->multiplayerMapsComponents.push_back(*tile);
        spinner->defaultSprite = "RandomPicture";
        spinner->placeholder = engine::SceneObject::create("Placeholder", *o)->add<engine::Image>();
        spinner->mapNameTxt = engine::SceneObject::create("Title", *o)->add<engine::Text>();
        spinner->thisButtonComponent = o->add<engine::Button>();
        o->setActive(true);
    }
    void tap() const { spinner->thisButtonComponent->onClick.raise(); }
    // Empty when no level is selected, which lets a test clear the level and see whether it is
    // written again.
    std::string selected() const { return MenueSelectionStats::Shared()->selectedLevel.name(); }
};

// Runs a spin to its end; returns the pictures it showed, in order, and the picture shown last.
std::vector<std::string> spinToTheEnd(engine::test::World& world, const SpinnerScreen& screen) {
    std::vector<std::string> shown;
    screen.tap();
    // Frame 0 runs even if the tap has not yet set isRunning. The limit of 600 frames ends the
    // loop when a spin never stops.
    for (int frame = 0; frame < 600 && (screen.spinner->isRunning || frame == 0); ++frame) {
        world.frame();
        const std::string& now = screen.spinner->placeholder->sprite;
        // Recording starts at the first picture other than the "Random" tile's and then adds
        // changes alone, so a picture held for several frames counts once: Random, Desert, Desert,
        // Harbour gives Desert, Harbour.
        if (shown.empty() ? now != "RandomPicture" : now != shown.back()) shown.push_back(now);
    }
    return shown;
}

class RandomMap : public bot_match_test::BotMatchContent {};

}  // namespace

TEST_F(RandomMap, EnablingShowsTheRandomTileAndListsTheUnlockedMaps) {
    engine::test::World world;
    SpinnerScreen screen;
    EXPECT_EQ(screen.spinner->mapNameTxt->text, "Random");
    EXPECT_EQ(screen.spinner->placeholder->sprite, "RandomPicture");
    // Dome is locked and so in neither list. Nothing has been played yet, so the two lists are
    // equal.
    const std::vector<engine::Ref<MultiplayerMapComponent>> free = {*screen.tiles[0], *screen.tiles[1]};
    EXPECT_EQ(screen.spinner->UnlockedMaps, free);
    EXPECT_EQ(screen.spinner->unplayedMaps, free);
}

// With every map played the spin ends on the map it showed last, whatever the draw.
TEST_F(RandomMap, WithEveryMapPlayedTheSpinEndsOnTheLastMapShown) {
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Each seed gets its own world and screen, so one spin's choice cannot reach the next.
        engine::test::World world;
        engine::Random::seed(static_cast<std::uint64_t>(seed));
        mapTestLevel("DesertTdm")->SetLevelHasPlayed();
        mapTestLevel("HarbourTdm")->SetLevelHasPlayed();
        SpinnerScreen screen;
        // The case under test: with an unplayed map left, the spin could end on a map other than
        // the last one shown.
        ASSERT_TRUE(screen.spinner->unplayedMaps.empty());
        engine::LogCapture log;
        const std::vector<std::string> shown = spinToTheEnd(world, screen);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(screen.selected() + "Picture", shown.back());
        EXPECT_FALSE(log.contains("Playing Unplayed Map"));
        // The router needs frames to process the change before the match-making screen can be read
        // as shown.
        world.runFrames(2);
        EXPECT_EQ(bot_match_test::shownScreen(*screen.router), MenueScreenType::MultiplayerMatchMakingScreen);
    }
}

// One picture every 0.1 s for 2 to 2.5 s, never the same twice in a row, then 1.5 s to settle.
TEST_F(RandomMap, TheSpinChangesPictureEveryTenthOfASecondThenSettles) {
    engine::test::World world;
    mapTestLevel("DesertTdm")->SetLevelHasPlayed();
    mapTestLevel("HarbourTdm")->SetLevelHasPlayed();
    SpinnerScreen screen;
    const double start = engine::time();
    const std::vector<std::string> shown = spinToTheEnd(world, screen);
    const double took = engine::time() - start;
    // 2 s at 0.1 s a picture gives 20; 2.5 s gives 25, and 2 more are allowed for frame rounding.
    EXPECT_GE(shown.size(), 20u);
    EXPECT_LE(shown.size(), 27u);
    for (const std::string& picture : shown) EXPECT_NE(picture, "DomeTdmPicture") << "a locked map is never shown";
    // With the settling time the spin lasts at least 3.5 s, and at most 4.5 s including the
    // tolerance.
    EXPECT_GE(took, 2.0 + 1.5);
    EXPECT_LE(took, 2.7 + 1.5 + 0.3);
}

TEST_F(RandomMap, TheSpinPrefersAMapNotPlayedYet) {
    // The bounds say how many of `spins` may end on Harbour. With chance 0.8 and 30 spins about 24
    // come from the unplayed list and half of the other 6 by luck, near 27, so 22 to 30 passes.
    // With chance 0 luck alone gives about 15, so 6 to 24 passes.
    struct Row {
        float chance;
        int spins;
        int atLeast;
        int atMost;
    };
    // Desert is played, Harbour is not: Harbour is chosen through the unplayed list with the
    // chance, and otherwise whenever it happened to be shown last (about half the rest).
    for (const Row& r : {Row{1.0f, 8, 8, 8}, Row{0.8f, 30, 22, 30}, Row{0.0f, 30, 6, 24}}) {
        SCOPED_TRACE(r.chance);
        engine::test::World world;
        mapTestLevel("DesertTdm")->SetLevelHasPlayed();
        SpinnerScreen screen;
        screen.spinner->unplayedMapsAppearChance = r.chance;
        // One capture covers all spins of the row, so the message must occur at least once for a
        // chance above 0 and not at all for 0.
        engine::LogCapture log;
        int harbour = 0;
        for (int i = 0; i < r.spins; ++i) {
            spinToTheEnd(world, screen);
            harbour += screen.selected() == "HarbourTdm" ? 1 : 0;
        }
        EXPECT_GE(harbour, r.atLeast);
        EXPECT_LE(harbour, r.atMost);
        EXPECT_EQ(log.contains("Playing Unplayed Map"), r.chance > 0.0f);
    }
}

TEST_F(RandomMap, ASecondTapDuringTheSpinStartsNothing) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    SpinnerScreen screen;
    world.runFrames(1);   // the facade has started
    screen.tap();
    world.runFrames(30);
    ASSERT_TRUE(screen.spinner->isRunning);
    screen.tap();
    // The longest spin takes 2.5 s plus 1.5 s to settle, so 4.5 s is enough for the first tap's
    // spin to finish.
    world.runUntil(engine::unscaledTime() + 4.5);
    EXPECT_FALSE(screen.spinner->isRunning);
    EXPECT_EQ(ads.interstitials(), 2) << "each tap asks for an interstitial";
    EXPECT_FALSE(screen.selected().empty());
    // With the level cleared, a spin queued by the second tap would show up as a new selection; 5
    // s is longer than a full spin.
    MenueSelectionStats::Shared()->selectedLevel = {};
    world.runUntil(engine::unscaledTime() + 5.0);
    EXPECT_TRUE(screen.selected().empty()) << "the second tap chose nothing later";
}

TEST_F(RandomMap, WithNoUnlockedMapThereIsNothingToSpin) {
    engine::test::World world;
    SpinnerScreen screen;
    MenueSelectionStats::Shared()->modeSelected = mapTestMode("HuntMode");   // no tile has a map for it
    // The tiles were enabled under the old mode, so they are switched off and on to take up the
    // new one. The selector follows after them, because it lists its maps from the tiles.
    for (MultiplayerMapComponent* tile : screen.tiles) {
        tile->object().setActive(false);
        tile->object().setActive(true);
    }
    screen.spinner->object().setActive(false);
    screen.spinner->object().setActive(true);
    ASSERT_TRUE(screen.spinner->UnlockedMaps.empty());
    engine::LogCapture log;
    screen.tap();
    world.runFrames(10);
    EXPECT_FALSE(screen.spinner->isRunning);
    EXPECT_TRUE(log.contains("no unlocked map to spin through"));
    // The refused tap leaves the tile's picture as enabling set it.
    EXPECT_EQ(screen.spinner->placeholder->sprite, "RandomPicture");
}
