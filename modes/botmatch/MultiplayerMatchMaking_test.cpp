/*
 * Checks the bot-match lobby screen from its first frame to the request for the map's scene.
 * LobbyScreen builds the screen switched off, fills in its lists and then switches it on, so the
 * lobby starts on complete data. Each test creates a World first, then a LobbyScreen, runs game
 * time and reads the slots, the shared match record or the captured log. The record is shared
 * state: the lobby writes the drawn names there, so the tests compare what the slots show with
 * what it holds. Name draws and filling times are random, so the checks use sorted lists, allowed
 * sets and time ranges rather than exact results.
 */
#include "modes/botmatch/MultiplayerMatchMaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/selection/MapUI.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace {

using Env = Enums::EnvironmenName;

// The lobby screen as the menu builds it: five slots a side (each image object with its picture
// as first child), one picture per map, a hidden loading screen, ten names, two bot pictures.
// The selected map is the Dome: no scene of that name is registered, so the load request shows
// as the engine error line naming it, and nothing is loaded.
struct LobbyScreen {
    // Points at the component inside the scene object, which the world owns. The screen therefore
    // has to be created after the World and used only while that World lives.
    MultiplayerMatchMaking* lobby = nullptr;

    // The selected level is set before the object exists, and the object stays off until every
    // list is filled. With the lobby switched on earlier, its enable step would run on empty slot
    // and name lists.
    explicit LobbyScreen(const char* map = "DomeTdm") {
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(map);
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create("MatchMaking");
        o->setActive(false);
        lobby = &o->add<MultiplayerMatchMaking>();
        lobby->playerLobby = MultiplayerPlayersLobby::Shared();
        lobby->menuStats = MenueSelectionStats::Shared();
        lobby->randNames = {"Ace", "Blaze", "Cobra", "Dusk", "Ember", "Flint", "Ghost", "Hawk", "Iron", "Jinx"};
        lobby->AllSkinsRenders = {"BotSkinA", "BotSkinB"};
        // These are the two skins that BotLobby writes as content files. Their order matters to
        // the skin test, where both are equipped and the later entry is the one shown.
        lobby->PlayerSkins = {engine::AssetRef<SkinsAssetFile>::load("PlainSkin"),
                              engine::AssetRef<SkinsAssetFile>::load("DesertSkin")};
        for (Env env : {Env::MiddleEast, Env::ShipmentPort, Env::TheDome}) {
            engine::Ref<engine::SceneObject> picture = engine::SceneObject::create(engine::enumName(env), *o);
            picture->add<MapUI>().envoironmentName = env;
            lobby->mapImgObjs.push_back(picture->find<MapUI>());
        }
        // One A slot and one B slot are made per round, so index k means the same position in a
        // team's images and in its names.
        for (int k = 0; k < MultiplayerMatchMaking::slotsPerTeam; ++k) {
            slot(*o, "A" + std::to_string(k), lobby->teamAImages, lobby->teamANames);
            slot(*o, "B" + std::to_string(k), lobby->teamBImages, lobby->teamBNames);
        }
        engine::Ref<engine::SceneObject> loading = engine::SceneObject::create("Loading", *o);
        loading->setActive(false);
        lobby->loadingScreen = loading;
        o->setActive(true);
    }
    // The frame starts hidden, so a test can tell that the lobby switched it on. The name text
    // hangs on the parent and not on the frame, which keeps the picture as the frame's first
    // child, where picture() looks for it.
    static void slot(engine::SceneObject& parent, const std::string& name,
                     std::vector<engine::Ref<engine::SceneObject>>& images, std::vector<engine::Ref<engine::Text>>& texts) {
        engine::Ref<engine::SceneObject> frame = engine::SceneObject::create(name, parent);
        engine::SceneObject::create("Picture", *frame)->add<engine::Image>();
        frame->setActive(false);
        images.push_back(frame);
        texts.push_back(engine::SceneObject::create(name + "Name", parent)->add<engine::Text>());
    }
    std::string picture(const engine::Ref<engine::SceneObject>& frame) const {
        return frame->transform().child(0).object().find<engine::Image>()->sprite;
    }
    // The two teams fill at their own pace, so the screen counts as filled only when both flags
    // are set.
    bool filled() const { return lobby->teamADone && lobby->teamBDone; }
};

// Adds two skins to the bot-match content. The portrait names differ from each other and from the
// bot pictures, so a sprite name in a slot tells which source it came from.
class BotLobby : public bot_match_test::BotMatchContent {
protected:
    void SetUp() override {
        BotMatchContent::SetUp();
        write("data/SkinsAssetFile/PlainSkin.json", R"({"Name": "Plain", "RenderSprite": "PlainPortrait"})");
        write("data/SkinsAssetFile/DesertSkin.json", R"({"Name": "Desert", "RenderSprite": "DesertPortrait"})");
    }
};

}  // namespace

// Ten names: each drawn once; the player's five (the first hidden behind "you") and the enemy's
// five go into the record, which keeps the player's counters and streaks.
TEST_F(BotLobby, TheRecordGetsFiveNamesASideAndKeepsThePlayersCounters) {
    // Four seeds give four different draws, each in a fresh world, so the result doesn't hang on
    // one lucky order.
    for (int seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        engine::test::World world;
        engine::Random::seed(static_cast<std::uint64_t>(seed));
        MultiplayerPlayersLobby& record = *MultiplayerPlayersLobby::Shared();
        // Leftovers of an earlier match: the three old names and the winner flag have to go, while
        // the counters and the streak have to survive the lobby.
        record.TeamANames = {"Old1", "Old2"};
        record.TeamBNames = {"Old3"};
        record.isMyTeamWinner = true;
        record.PlayerKills = 7;
        record.PlayerDeaths = 3;
        record.PlayerHeadShots = 2;
        record.PlayerStreaks = {"Gunner"};
        LobbyScreen screen;
        // Team A needs at most 25 s, so 30 s is enough for both sides whatever the seed.
        world.runUntil(30.0);
        ASSERT_TRUE(screen.filled());

        ASSERT_EQ(record.TeamANames.size(), 5u);
        ASSERT_EQ(record.TeamBNames.size(), 5u);
        std::vector<std::string> all = record.TeamANames;
        all.insert(all.end(), record.TeamBNames.begin(), record.TeamBNames.end());
        // The draw order is random, so both lists are sorted before the comparison. Equal sorted
        // lists show at once that no name is missing and none came twice.
        std::vector<std::string> expected = screen.lobby->randNames;
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(all, expected) << "all ten drawn, none twice";
        EXPECT_TRUE(screen.lobby->availableNames.empty());

        // Slot 0 shows "you" while the record holds a drawn name at that index, so the comparison
        // for team A starts at 1 and the one for team B at 0.
        EXPECT_EQ(screen.lobby->teamANames[0]->text, "you");
        for (int k = 1; k < 5; ++k) EXPECT_EQ(screen.lobby->teamANames[k]->text, record.TeamANames[k]);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(screen.lobby->teamBNames[k]->text, record.TeamBNames[k]);
        EXPECT_FALSE(record.isMyTeamWinner);
        EXPECT_EQ(record.PlayerKills, 7);
        EXPECT_EQ(record.PlayerDeaths, 3);
        EXPECT_EQ(record.PlayerHeadShots, 2);
        EXPECT_EQ(record.PlayerStreaks, std::vector<std::string>{"Gunner"});
    }
}

TEST_F(BotLobby, SlotsShowThePlayersEquippedSkinAndBotPictures) {
    engine::test::World world;
    // The key is the skin's asset name followed by a fixed suffix.
    engine::Prefs::setInt("PlainSkinCharacter Selection-Equipped", 1);
    engine::Prefs::setInt("DesertSkinCharacter Selection-Equipped", 1);   // the last equipped one wins
    LobbyScreen screen;
    world.runUntil(30.0);
    ASSERT_TRUE(screen.filled());
    for (const auto& frame : screen.lobby->teamAImages) EXPECT_TRUE(frame->activeSelf());
    EXPECT_EQ(screen.picture(screen.lobby->teamAImages[0]), "DesertPortrait");
    for (int k = 1; k < 5; ++k) {
        // A bot's picture is drawn at random from the two in AllSkinsRenders, so either one is
        // accepted.
        const std::string a = screen.picture(screen.lobby->teamAImages[k]);
        EXPECT_TRUE(a == "BotSkinA" || a == "BotSkinB") << a;
        const std::string b = screen.picture(screen.lobby->teamBImages[k]);
        EXPECT_TRUE(b == "BotSkinA" || b == "BotSkinB") << b;
    }
}

TEST_F(BotLobby, WithoutAnEquippedSkinThePlayersSlotHasNoPicture) {
    engine::test::World world;
    LobbyScreen screen;
    world.runUntil(30.0);
    // The missing skin must not hold up the filling: both teams still finish, and only the
    // player's picture stays empty.
    ASSERT_TRUE(screen.filled());
    EXPECT_EQ(screen.picture(screen.lobby->teamAImages[0]), "");
}

TEST_F(BotLobby, OnlyTheSelectedMapsPictureIsShown) {
    struct Row {
        const char* map;
        const char* shown;
    };
    // Each level asset leads to one environment, and that environment's name is also the name of
    // its picture object.
    for (const Row& r : {Row{"DesertTdm", "MiddleEast"}, Row{"HarbourTdm", "ShipmentPort"}, Row{"DomeTdm", "TheDome"}}) {
        SCOPED_TRACE(r.map);
        engine::test::World world;
        LobbyScreen screen(r.map);
        world.runFrames(2);
        // Collecting every active picture catches both mistakes, a wanted picture that is hidden
        // and a second one left on.
        std::vector<std::string> shown;
        for (const auto& picture : screen.lobby->mapImgObjs)
            if (picture->object().activeSelf()) shown.push_back(picture->object().name());
        EXPECT_EQ(shown, std::vector<std::string>{r.shown});
    }
}

// Team A takes 10 to 25 s, team B 4 to 10 s; 2 s after both the loading screen, 4 s later the
// map's scene and then the "_Started" event.
TEST_F(BotLobby, TheMapLoadsSixSecondsAfterBothTeamsAndTheEventFollows) {
    engine::test::World world;
    // Created before the screen, so the ad requests the screen makes after opening are recorded
    // too.
    bot_match_test::RecordingAds ads;
    // The mode name is the front part of the event: "TeamDeathMatch" gives
    // "TeamDeathMatch_Started".
    GameUtils::ModeSelectedName = "TeamDeathMatch";
    LobbyScreen screen;
    engine::LogCapture log;
    while (!screen.filled() && engine::time() < 40.0) world.frame();
    ASSERT_TRUE(screen.filled());
    // The filling time is random, so the later steps are measured from this moment. Each is
    // checked 0.05 s before and after it is due: filled at 18 s, the loading screen is still
    // hidden at 19.95 and shown at 20.05, and the load is absent at 23.95 and present by 24.05.
    const double done = engine::time();
    EXPECT_GE(done, 10.0);
    EXPECT_LE(done, 25.1);
    world.runUntil(done + 1.95);
    EXPECT_FALSE(screen.lobby->loadingScreen->activeSelf());
    world.runUntil(done + 2.05);
    EXPECT_TRUE(screen.lobby->loadingScreen->activeSelf());
    world.runUntil(done + 5.95);
    EXPECT_FALSE(log.contains("unknown scene \"TheDome\""));
    EXPECT_FALSE(log.contains("TeamDeathMatch_Started"));
    world.runUntil(done + 6.05);
    // The load request first, then the event.
    std::vector<std::string> order;
    // Reduces the log to the two lines of interest in the order they were written, so a swapped,
    // missing or repeated step changes the list.
    for (const engine::LogLine& line : log.lines())
        if (line.text.find("unknown scene \"TheDome\"") != std::string::npos ||
            line.text.find("TeamDeathMatch_Started") != std::string::npos)
            order.push_back(line.text.find("_Started") != std::string::npos ? "event" : "load");
    EXPECT_EQ(order, (std::vector<std::string>{"load", "event"}));
    EXPECT_EQ(engine::test::linesWith(log, "Done EveryThing"), 1);
    EXPECT_EQ(ads.events(), std::vector<std::string>{"TeamDeathMatch_Started"});
    EXPECT_EQ(ads.interstitials(), 1) << "the one 2 s after the screen opened";
}

// Fewer names than slots: the filling stops with a line instead of drawing from nothing.
TEST_F(BotLobby, TooFewNamesStopTheFillingWithALine) {
    engine::test::World world;
    LobbyScreen screen;
    // The constructor has already switched the lobby on with ten names. It is switched off while
    // the list is cut to six, then on again so that it starts over with the short list.
    screen.lobby->object().setActive(false);
    screen.lobby->randNames.resize(6);
    screen.lobby->object().setActive(true);
    engine::LogCapture log;
    world.runUntil(40.0);
    EXPECT_FALSE(screen.filled());
    EXPECT_TRUE(log.contains("no names left to draw"));
    // All six names are used before the filling stops. How they split between the teams depends on
    // the random pace of each side, so only the sum is checked.
    EXPECT_EQ(MultiplayerPlayersLobby::Shared()->TeamANames.size() + MultiplayerPlayersLobby::Shared()->TeamBNames.size(), 6u);
}
