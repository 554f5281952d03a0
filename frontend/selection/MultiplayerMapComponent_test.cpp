/*
 * Drives map tiles in a live test world: which map a tile takes for the chosen mode, what a tap
 * does, and how the lock, the banner and the random spinner answer an unlock. The mode is written
 * to the shared selection first and the tile is activated afterwards, because enabling is the
 * moment the tile reads it. Lock and banner results also depend on the prefs, which hold the
 * player's rank and the banner keys.
 */
#include "frontend/selection/MultiplayerMapComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/RandomMapSelector.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace {

using bot_match_test::botMatchRouter;
using bot_match_test::shownScreen;
using T = MenueScreenType;

using bot_match_test::mapTile;
using bot_match_test::mapTestLevel;
using bot_match_test::mapTestMode;

// One place with a separate map asset for each of two modes. FfaMode has no block, which gives the
// first test its case of a mode without a map.
std::vector<MultiplayerComponentBlock> desertBlocks() {
    return {{mapTestMode("TdmMode"), mapTestLevel("DesertTdm")}, {mapTestMode("HuntMode"), mapTestLevel("DesertHunt")}};
}

// Has to run before the tile is activated, since the tile picks its map from this selection when
// enabled.
void chooseMode(const char* mode) { MenueSelectionStats::Shared()->modeSelected = mapTestMode(mode); }

class BotMatchMaps : public bot_match_test::BotMatchContent {};

}  // namespace

TEST_F(BotMatchMaps, TheTileTakesTheMapOfTheChosenMode) {
    struct Row {
        const char* mode;
        const char* map;
    };
    // The last row matches no block. An unset map asset has an empty name, so the same name check
    // covers it.
    for (const Row& r : {Row{"TdmMode", "DesertTdm"}, Row{"HuntMode", "DesertHunt"}, Row{"FfaMode", ""}}) {
        SCOPED_TRACE(r.mode);
        engine::test::World world;
        chooseMode(r.mode);
        engine::LogCapture log;
        MultiplayerMapComponent& tile = mapTile(desertBlocks());
        tile.object().setActive(true);
        EXPECT_EQ(tile.mapFile.name(), r.map);
        EXPECT_TRUE(log.contains("Repopulating asset file"));
        ASSERT_TRUE(tile.thisButtonComponent) << "found among the children";
        // True for "DesertTdm" and "DesertHunt", false for the empty name, so the button must be
        // off in the third row.
        EXPECT_EQ(tile.thisButtonComponent->interactable, *r.map != '\0') << "a mode without a map here: no choice";
    }
}

// A tile without weapon screens: the map is the selected level and the match-making screen opens,
// with an interstitial when the ads facade exists.
TEST_F(BotMatchMaps, ATapSelectsTheMapAndOpensTheMatchMakingScreen) {
    engine::test::World world;
    // Must exist before the tap, as the tile shows an interstitial only when there is an ads
    // facade.
    bot_match_test::RecordingAds ads;
    MenueScreensController& router = botMatchRouter();
    chooseMode("HuntMode");
    MultiplayerMapComponent& tile = mapTile(desertBlocks());
    tile.object().setActive(true);
    world.runFrames(2);
    engine::LogCapture log;
    tile.thisButtonComponent->onClick.raise();
    world.runFrames(2);
    // DesertHunt sits in the second block, so this also proves that the block is matched by mode
    // and not by position.
    EXPECT_EQ(MenueSelectionStats::Shared()->selectedLevel.name(), "DesertHunt");
    EXPECT_EQ(shownScreen(router), T::MultiplayerMatchMakingScreen);
    EXPECT_TRUE(log.contains("after select event"));
    EXPECT_EQ(ads.interstitials(), 1);
}

TEST_F(BotMatchMaps, ALockedMapShowsItsRankGateAndCannotBeChosen) {
    engine::test::World world;
    chooseMode("TdmMode");
    // DomeTdm is the locked map here. Its gate text says 5, which is the 0-based rank 4.
    MultiplayerMapComponent& tile = mapTile({{mapTestMode("TdmMode"), mapTestLevel("DomeTdm")}});
    tile.object().setActive(true);
    EXPECT_TRUE(tile.lockImg->activeSelf());
    EXPECT_EQ(tile.RequiredRankTxt->text, "Rank <color=yellow>5</color> Required to unlock");
    EXPECT_FALSE(tile.thisButtonComponent->interactable);
    // A banner shown while the map is locked would use up its single showing too early.
    EXPECT_FALSE(tile.OnUnlockedDisplay->activeSelf());
}

TEST_F(BotMatchMaps, TheUnlockedBannerIsKeyedByTheMapAsset) {
    engine::test::World world;
    chooseMode("TdmMode");
    MultiplayerMapComponent& first = mapTile(desertBlocks(), "First");
    first.object().setActive(true);
    EXPECT_TRUE(first.OnUnlockedDisplay->activeSelf());
    // The key contains the asset's name and type as text, so a change to either would make the
    // banner appear again for players who have seen it.
    EXPECT_EQ(engine::Prefs::getInt("DesertTdm (LevelDataFile)UnlockDisplay"), 1);
    // Another tile object with the same map asset: the banner stays off because the record is in
    // the prefs and not in the tile.
    MultiplayerMapComponent& second = mapTile(desertBlocks(), "Second");
    second.object().setActive(true);
    EXPECT_FALSE(second.OnUnlockedDisplay->activeSelf());
    chooseMode("HuntMode");
    MultiplayerMapComponent& hunt = mapTile(desertBlocks(), "Hunt");
    hunt.object().setActive(true);
    EXPECT_TRUE(hunt.OnUnlockedDisplay->activeSelf()) << "the same map in another mode is another asset";
}

TEST_F(BotMatchMaps, UnlockingFromTheTileRebuildsTheSpinnersListsAtOnce) {
    engine::test::World world;
    chooseMode("TdmMode");
    MultiplayerMapComponent& desert = mapTile(desertBlocks(), "Desert");
    MultiplayerMapComponent& dome = mapTile({{mapTestMode("TdmMode"), mapTestLevel("DomeTdm")}}, "Dome");
    desert.object().setActive(true);
    dome.object().setActive(true);
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Random");
    auto& spinner = o->add<RandomMapSelector>();
    spinner.multiplayerMapsComponents = {desert, dome};
    // Reads each tile's mapFile, so both tiles have to be enabled before this call.
    spinner.GenerateListOfUnplayedMaps();
    dome.RandomMapComponent = spinner;
    // Only the desert counts: the dome has a map but is still locked.
    ASSERT_EQ(spinner.UnlockedMaps.size(), 1u);
    ASSERT_EQ(spinner.unplayedMaps.size(), 1u);

    // The stored rank counts from 0, so 4 is the rank the gate text calls 5.
    engine::Prefs::setInt("PLAYER_RANK", 4);
    dome.UnlockMode();
    EXPECT_TRUE(dome.thisButtonComponent->interactable);
    // The unlocked list is cleared and filled in the order of multiplayerMapsComponents, so the
    // desert stays first and appears once.
    EXPECT_EQ(spinner.UnlockedMaps, (std::vector<engine::Ref<MultiplayerMapComponent>>{desert, dome}));
    // Appended, not rebuilt: the desert is listed a second time.
    EXPECT_EQ(spinner.unplayedMaps, (std::vector<engine::Ref<MultiplayerMapComponent>>{desert, desert, dome}));
}
