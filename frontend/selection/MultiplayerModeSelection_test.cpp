/*
 * Runs the mode list and one of its tiles together, from the click on the tile's button through
 * the message to the stored mode, the opened screen and the logged event. ModeList builds the pair
 * with its gate objects hidden, so an active object afterwards was shown by the tile. The gate
 * tests change the rank or the lock and read the objects again; the banner tests rely on the
 * prefs, which outlive a single tile.
 */
#include "frontend/selection/MultiplayerModeSelection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/selection/MultiplayerModeComponent.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace {

using bot_match_test::botMatchRouter;
using bot_match_test::shownScreen;
using T = MenueScreenType;

// The mode list with one tile of `mode` (a mode asset of the fixture) and all its gate objects.
struct ModeList {
    // Plain pointers: the scene objects own both components, so they are valid only while the
    // test's world holds those objects.
    MultiplayerModeSelection* list = nullptr;
    MultiplayerModeComponent* tile = nullptr;

    ModeList(const char* mode, MultiplayerModeType kind) {
        engine::Ref<engine::SceneObject> root = engine::SceneObject::create("ModeList");
        list = &root->add<MultiplayerModeSelection>();
        list->MenueSelectionStats = MenueSelectionStats::Shared();
        // Created under the list's object, because the tile's message travels up through its
        // parents to reach the list.
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Tile", *root);
        // Switched off before the component is added, so that its enabling waits until every field
        // is set. Otherwise it would run without a ModeFile or a button to listen to.
        o->setActive(false);
        tile = &o->add<MultiplayerModeComponent>();
        tile->RankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        tile->mutiplyaerMode = kind;
        tile->ModeFile = engine::AssetRef<ModesAssetFile>::load(mode);
        tile->ButtonComponent = o->add<engine::Button>();
        tile->FreeRewardButton = hidden(*o, "FreeReward");
        tile->RankingMsgPanel = hidden(*o, "RankPanel");
        tile->RankingMsg = tile->RankingMsgPanel->add<engine::Text>();
        tile->OnUnlockedDisplay = hidden(*o, "Unlocked");
        // Enables the tile, which binds the click and draws the gates for the first time.
        o->setActive(true);
    }
    static engine::Ref<engine::SceneObject> hidden(engine::SceneObject& parent, const char* name) {
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
        o->setActive(false);
        return o;
    }
    // Raises the click event directly, without any pointer input.
    void tap() const { tile->ButtonComponent->onClick.raise(); }
};

class BotMatchModes : public bot_match_test::BotMatchContent {};

}  // namespace

TEST_F(BotMatchModes, ATapStoresTheModeNamesItAndOpensTheMapScreen) {
    struct Row {
        const char* mode;
        MultiplayerModeType kind;
        const char* name;
    };
    for (const Row& r : {Row{"TdmMode", MultiplayerModeType::TeamDeathMatch, "TeamDeathMatch"},
                         Row{"HuntMode", MultiplayerModeType::HeadHunt, "HeadHunt"}}) {
        SCOPED_TRACE(r.mode);
        engine::test::World world;
        bot_match_test::RecordingAds ads;
        MenueScreensController& router = botMatchRouter();
        ModeList modes(r.mode, r.kind);
        world.runFrames(2);
        engine::LogCapture log;
        modes.tap();
        world.runFrames(2);
        EXPECT_EQ(MenueSelectionStats::Shared()->modeSelected.name(), r.mode);
        // This name comes from the tile's own mutiplyaerMode, while the log line and the event
        // below take theirs from the mode asset. The rows pass matching kinds so that both agree.
        EXPECT_EQ(GameUtils::ModeSelectedName, r.name);
        EXPECT_EQ(shownScreen(router), T::MultiplayerMapSelection);
        EXPECT_TRUE(log.contains(std::string("MultiplayerModeSelected ") + r.name));
        EXPECT_EQ(ads.events(), std::vector<std::string>{std::string("Multiplayer_ModeSelected_") + r.name});
    }
}

TEST_F(BotMatchModes, TheBattleRoyaleTileOnlyLogsItsEvent) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    MenueScreensController& router = botMatchRouter();
    ModeList modes("RoyaleMode", MultiplayerModeType::BattleRoyale);
    world.runFrames(2);
    modes.tap();
    world.runFrames(2);
    // Holds only when the selection has no mode at the start, as the battle royale neither sets
    // nor clears it.
    EXPECT_FALSE(MenueSelectionStats::Shared()->modeSelected);
    // The screen from before the tap: no other one was opened.
    EXPECT_EQ(shownScreen(router), T::MainGearScreen);
    EXPECT_EQ(ads.events(), std::vector<std::string>{"Multiplayer_ModeSelected_BattleRoyale"});
}

TEST_F(BotMatchModes, WithoutTheAdsFacadeTheChoiceStillGoesThrough) {
    // No RecordingAds in this test, so the list finds no facade and skips the event.
    engine::test::World world;
    MenueScreensController& router = botMatchRouter();
    ModeList modes("TdmMode", MultiplayerModeType::TeamDeathMatch);
    world.runFrames(2);
    modes.tap();
    world.runFrames(2);
    EXPECT_EQ(MenueSelectionStats::Shared()->modeSelected.name(), "TdmMode");
    EXPECT_EQ(shownScreen(router), T::MultiplayerMapSelection);
}

// The locked free-for-all (rank gate index 4) at several ranks: the gate's text, the free reward
// object and the button follow the mode's lock; the banner shows once it is reached.
TEST_F(BotMatchModes, TheRankGateReadsTheNextRankAndTheLockHoldsTheButton) {
    engine::test::World world;
    ModeList modes("FfaMode", MultiplayerModeType::FreeForAll);
    EXPECT_TRUE(modes.tile->RankingMsgPanel->activeSelf());
    EXPECT_EQ(modes.tile->RankingMsg->text, "Rank <color=yellow>5</color> Required to unlock");
    EXPECT_TRUE(modes.tile->FreeRewardButton->activeSelf());
    EXPECT_FALSE(modes.tile->ButtonComponent->enabled());
    EXPECT_FALSE(modes.tile->OnUnlockedDisplay->activeSelf());

    // Opens the lock while the rank is still 0, below the gate of 4. The button and the reward
    // follow the lock; the banner waits for the rank.
    modes.tile->UnlockMode();
    EXPECT_FALSE(modes.tile->FreeRewardButton->activeSelf());
    EXPECT_TRUE(modes.tile->ButtonComponent->enabled());
    EXPECT_FALSE(modes.tile->OnUnlockedDisplay->activeSelf()) << "still below the rank";

    // Exactly the required rank: 4 < 4 is false, so the gate counts as reached.
    engine::Prefs::setInt("PLAYER_RANK", 4);
    // Called by hand because the tile does not watch the stored rank.
    modes.tile->UpdateInterface();
    EXPECT_TRUE(modes.tile->OnUnlockedDisplay->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("FreeForAllUnlockDisplay"), 1);
}

TEST_F(BotMatchModes, TheUnlockedBannerShowsOncePerInstallation) {
    engine::test::World world;
    {
        // Leaving the block drops only the pointers. The stored key is what makes the second list
        // behave differently in the same world.
        ModeList first("TdmMode", MultiplayerModeType::TeamDeathMatch);
        EXPECT_TRUE(first.tile->OnUnlockedDisplay->activeSelf());
        EXPECT_FALSE(first.tile->RankingMsgPanel->activeSelf());
        EXPECT_TRUE(first.tile->ButtonComponent->enabled());
    }
    EXPECT_EQ(engine::Prefs::getInt("TeamDeathMatchUnlockDisplay"), 1);
    ModeList again("TdmMode", MultiplayerModeType::TeamDeathMatch);
    EXPECT_FALSE(again.tile->OnUnlockedDisplay->activeSelf());
}

TEST_F(BotMatchModes, EnablingTwiceKeepsOneClickListener) {
    engine::test::World world;
    bot_match_test::RecordingAds ads;
    botMatchRouter();
    ModeList modes("TdmMode", MultiplayerModeType::TeamDeathMatch);
    // Off and on runs the tile's enabling a second time, which is where a second listener could be
    // added.
    modes.tile->object().setActive(false);
    modes.tile->object().setActive(true);
    world.runFrames(2);
    modes.tap();
    world.runFrames(2);
    // Two listeners would send the mode twice and log two events.
    EXPECT_EQ(ads.events().size(), 1u);
}
