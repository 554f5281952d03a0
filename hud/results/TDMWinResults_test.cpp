/*
 * Exercises the match result scene end to end: podium, standings, player statistics, wallet,
 * achievements, ads and the leave buttons. ResultScene builds an inactive scene over the shared
 * lobby; a test adjusts its fields, fills the lobby rows and calls run, which activates the scene
 * and steps the world. Checks then read the component's fields and the shared assets it wrote to.
 * Flags and rows must be in place before run, because the result is worked out when the root
 * becomes active. DressedAvatar supplies a two-rig figure for the look tests, and a counting ads
 * core stands in for the real one.
 */
#include "hud/results/TDMWinResults.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/platform/platform_runtime.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/RigsSelectionController.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/menu/MenueScreenType.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/AvatarID.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "services/ads/testing/ads_core_stand_in.h"

namespace {

using engine::Prefs;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::test::linesWith;

// Deaths are fixed at 3, so rows differ only in name, kills and avatar id. A row named "you" is
// the one the tests expect to get the player's model, whatever its id: the standings test leaves
// the id at "1" and still looks for "player".
std::shared_ptr<PlayerBlockFFA> resultRow(const std::string& name, int kills, const std::string& avatar = "1") {
    auto row = std::make_shared<PlayerBlockFFA>();
    row->playerName = name;
    row->totalKills = kills;
    row->totalDeaths = 3;
    row->avatarID = avatar;
    return row;
}

// Reduces rows to their names in order, so one comparison checks both which rows survived and how
// they were sorted.
std::vector<std::string> namesOf(const std::vector<PlayerBlockFFA>& rows) {
    std::vector<std::string> out;
    for (const PlayerBlockFFA& r : rows) out.push_back(r.playerName);
    return out;
}

// Every scene load asked for, by name.
std::vector<std::string>& resultSceneLoads() {
    // The listener is a free function with no fixture to write to, so the list is static. It
    // outlives a single scene, and a test has to clear it before it counts loads.
    static std::vector<std::string> loads;
    return loads;
}
void recordResultSceneChange(const std::string& change) {
    // rfind with position 0 matches only at the start of the text: "loaded MainMenue" stores
    // "MainMenue", and a change with another beginning is ignored.
    const std::string prefix = "loaded ";
    if (change.rfind(prefix, 0) == 0) resultSceneLoads().push_back(change.substr(prefix.size()));
}

// A result scene as the content builds it, inactive until `run`: three podium points along x
// (0, 2, 4), three name and kill labels per side, the player's model, two avatar templates of the
// player's side (ids "1" and "2") and one of the other side ("1"), an XP panel and a streak list
// that stay closed, over CampaignL1 paying 500 coins.
struct ResultScene {
    // Declared first, so it is built before the objects and assets below and destroyed after them.
    engine::test::World world;
    engine::AssetRef<MultiplayerPlayersLobby> lobby = MultiplayerPlayersLobby::Shared();
    engine::AssetRef<PlayerStatsProfileInfo> stats =
        engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    engine::AssetRef<PlayerWallet> wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    Ref<SceneObject> root, xpObject, streakObject, templates;
    Ref<TDMWinResults> results;

    ResultScene() {
        // The lobby is a shared asset, so it is emptied first and given two new lists. team()
        // assigns through these pointers, so they must be set before it is called.
        lobby->ClearLobby();
        lobby->TDMPlayerBlockTeamA = std::make_shared<PlayerBlockList>();
        lobby->TDMPlayerBlockTeamB = std::make_shared<PlayerBlockList>();
        auto level = engine::AssetRef<LevelDataFile>::load("CampaignL1");
        // The base of the coin checks: 500 after a team result, and 500 + 2 * 500 = 1500 after the
        // double reward.
        level->levelEndReward = 500;
        MenueSelectionStats::Shared()->selectedLevel = level;

        root = SceneObject::create("Results");
        // Inactive before the component is added, so the fields below can be filled before it is
        // enabled.
        root->setActive(false);
        TDMWinResults& r = root->add<TDMWinResults>();
        results = r;
        r.lobby = lobby;
        r.PlayerStatsProfile = stats;
        r.playerWallet = wallet;
        r.menuStats = MenueSelectionStats::Shared();
        Ref<SceneObject> podium = SceneObject::create("Podium");
        r.placementRoot = podium->transform();
        // The points share y 0.5 and a yaw of 180 degrees; only x differs, which lets a test tell
        // from a position alone which point was used.
        for (int i = 0; i < 3; ++i) {
            Ref<SceneObject> point = SceneObject::create("Point" + std::to_string(i), *podium);
            point->transform().setPosition({2.0f * i, 0.5f, 0.0f});
            point->transform().setLocalEuler({0.0f, 180.0f, 0.0f});
            r.positionsTransforms.push_back(point->transform());
        }
        r.playerModel = SceneObject::create("PlayerModel");
        r.playerModel->setActive(false);
        // These objects begin hidden, so finding one active later shows that the result, or a
        // button, opened it.
        r.victoryMessage = hidden("Victory");
        r.defeatMessage = hidden("Defeat");
        r.LoadingScreen = hidden("Loading");
        // Gives each of the four label lists three texts. They start empty, which is how a test
        // recognises a label that no row has written.
        for (auto* labels : {&r.winnerTeamNames, &r.winnerTeamKills, &r.LooseTeamNames, &r.LooserTeamKills})
            for (int i = 0; i < 3; ++i) labels->push_back(SceneObject::create("Label")->add<engine::Text>());

        // The parent is inactive while the templates themselves stay active. They don't take part
        // in the scene, yet a copy placed under an active parent comes alive without further
        // switching.
        templates = SceneObject::create("Templates");
        templates->setActive(false);
        // The order matters: a row with an empty id takes the first entry, which is MateOne on
        // this side.
        r.TeamAAvatars = {avatarTemplate("MateOne", "1"), avatarTemplate("MateTwo", "2")};
        r.TeamBAvatars = {avatarTemplate("Rival", "1")};

        xpObject = hidden("XpPanel");
        r.PlayerMatchGeneralStats = xpObject->add<GeneralMultiplayerStats>();
        streakObject = hidden("Streaks");
        r.StreaksReward = streakObject->add<InGameStreaksReward>();
    }
    // The change listener and the screen request are global state, so they are put back here.
    // Otherwise a weapon screen request from one case would still be set in the next.
    ~ResultScene() {
        engine::Scenes::setChangeListener(nullptr);
        GameUtils::openSpecialScreenRequest = false;
        GameUtils::specialScreeToOpen = MenueScreenType::UnKnown;
    }

    Ref<SceneObject> hidden(const char* name) {
        Ref<SceneObject> o = SceneObject::create(name);
        o->setActive(false);
        return o;
    }
    // Parented under the inactive templates object; the id on the component is what a row's
    // avatarID is matched with.
    Ref<SceneObject> avatarTemplate(const char* name, const char* id) {
        Ref<SceneObject> o = SceneObject::create(name, *templates);
        o->add<AvatarID>().avatarID = id;
        return o;
    }

    // Replaces the contents of the lobby's two lists, not the lists themselves. Team A is the
    // player's side, and an entry may be null, as in the standings test.
    void team(bool won, std::vector<std::shared_ptr<PlayerBlockFFA>> a, std::vector<std::shared_ptr<PlayerBlockFFA>> b) {
        lobby->isMyTeamWinner = won;
        *lobby->TDMPlayerBlockTeamA = std::move(a);
        *lobby->TDMPlayerBlockTeamB = std::move(b);
    }
    // The counters set here are separate from the kills in the rows. A test that calls run() with
    // a "you" row of 3 kills still has 9 kills and 4 deaths in the lobby's player counters.
    void run(int kills = 9, int deaths = 4) {
        lobby->PlayerKills = kills;
        lobby->PlayerDeaths = deaths;
        world.frame();
        // Activation comes after one plain frame, and the frame after it lets the result do its
        // work before the checks read it.
        root->setActive(true);
        world.frame();
    }

    // What stands on podium point i: "player", the template name of an avatar, or "".
    std::string onPoint(size_t i) const {
        // A slot can exist and still be empty, when a row got no avatar, so both the index and the
        // reference are checked.
        const auto& placed = results->placedAvatars;
        if (i >= placed.size() || !placed[i]) return "";
        // Compared by identity, since the player's own model is placed itself and not as a copy.
        if (placed[i] == results->playerModel) return "player";
        std::string name = placed[i]->name();
        const std::string clone = " (Clone)";
        // Turns "Rival (Clone)" into "Rival". The size check leaves a name made of the suffix
        // alone untouched, so it can't become "" and pass for an empty point.
        if (name.size() > clone.size() && name.ends_with(clone)) name.resize(name.size() - clone.size());
        return name;
    }
    std::vector<std::string> texts(const std::vector<Ref<engine::Text>>& labels) const {
        std::vector<std::string> out;
        for (const auto& l : labels) out.push_back(l->text);
        return out;
    }
};

}  // namespace

// The team outcomes: who stands on the podium, which message shows, what the statistics, the
// history, the wallet and the XP panel get.
TEST(TDMWinResults, TeamResultsCountTheOutcomeOnceAndPutTheWinnersOnThePodium) {
    struct Case {
        const char* name;
        bool won;
        int youKills;   // the player's row on team A, beside mates with 6 and 4 kills
        std::vector<std::string> podium;
        bool mvp;
    };
    // Sorted by kills, the first case gives 9, 6, 4 and the second 6, 5, 4, which moves the player
    // to point 1. On a loss team B stands there with 8 and 2; both rows have id "1", so two Rivals
    // appear and point 2 stays empty.
    for (const Case& c : {
             Case{"won, the player first", true, 9, {"player", "MateOne", "MateTwo"}, true},
             Case{"won, the player second", true, 5, {"MateOne", "player", "MateTwo"}, false},
             Case{"lost: the other side's models", false, 9, {"Rival", "Rival", ""}, false},
         }) {
        SCOPED_TRACE(c.name);
        ResultScene s;
        s.team(c.won, {resultRow("MateTwo", 4, "2"), resultRow("you", c.youKills, ""), resultRow("MateOne", 6, "1")},
               {resultRow("Rival A", 2), resultRow("Rival B", 8)});
        // Opened after the scene is built, so it holds only what the result itself logs.
        engine::LogCapture log;
        s.run(c.youKills, 4);
        TDMWinResults& r = *s.results;

        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, c.won ? "you Won" : "you Loost"), 1);
        EXPECT_EQ(r.victoryMessage->activeSelf(), c.won);
        EXPECT_EQ(r.defeatMessage->activeSelf(), !c.won);
        EXPECT_EQ(r.IsPlayerMVP, c.mvp);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.onPoint(i), c.podium[i]) << "point " << i;
        EXPECT_EQ(r.playerModel->activeSelf(), c.won);
        if (c.won) {
            // Place 0 expects x = 0 and place 1 expects x = 2, the spacing set up by ResultScene.
            const size_t at = c.mvp ? 0 : 1;
            EXPECT_EQ(r.playerModel->transform().position(), (Vector3{2.0f * at, 0.5f, 0.0f}));
        }

        // The amount is the same for a win and a loss; the outcome changes the victory and loss
        // counts, not the coins.
        EXPECT_EQ(s.wallet->GetCoins(), 500) << "the level reward, once";
        EXPECT_EQ(s.stats->GetPlayerKills(), c.youKills);
        EXPECT_EQ(s.stats->GetPlayerDeaths(), 4);
        EXPECT_EQ(s.stats->GetPlayerVictories(), c.won ? 1 : 0);
        EXPECT_EQ(s.stats->GetPlayerLosses(), c.won ? 0 : 1);
        EXPECT_EQ(s.stats->GetPlayerMVP(), c.mvp ? 1 : 0);
        EXPECT_EQ(s.stats->GetPlayedMatches(), 1);
        // Fatal on failure, because back() on an empty list below would be undefined.
        ASSERT_EQ(s.stats->GetStatsRecord().size(), 1u);
        const PlayerStatsBlock& record = s.stats->GetStatsRecord().back();
        EXPECT_EQ(record.PlayerKD, 0.0f);
        EXPECT_EQ(record.PlayerTotalKills, c.youKills);
        EXPECT_EQ(record.PlayerTotalDeaths, 4);
        EXPECT_EQ(record.PlayerVictories, c.won ? 1 : 0);
        EXPECT_EQ(record.PlayerLosses, c.won ? 0 : 1);
        EXPECT_EQ(record.IsMVP, c.mvp);

        // A flag of its own on the XP panel: it is expected true even in the cases where the
        // result's IsPlayerMVP is false.
        EXPECT_TRUE(r.PlayerMatchGeneralStats->IsPlayerMVP) << "the XP panel pays the MVP row on every result";
        EXPECT_TRUE(s.streakObject->activeSelf());
        EXPECT_EQ(Prefs::getInt("HasPlayedGameplay"), 1);
        // isTDM keeps its default here; the deathmatch test sets it and expects 1.
        EXPECT_EQ(AchievementTracker::GetProgress(AchievementTracker::TDM_WINS), 0) << "not flagged as deathmatch";

        // Nothing is counted again while the scene runs on.
        s.world.runFrames(30);
        // A second payment in a later frame would show as 1000 here, and a second count as two
        // records.
        EXPECT_EQ(s.wallet->GetCoins(), 500);
        EXPECT_EQ(s.stats->GetStatsRecord().size(), 1u);
        EXPECT_EQ(s.stats->GetPlayedMatches(), 1);
    }
}

// Standings: most kills first, equal kills in the lobby's order, unset rows dropped, and only as
// many rows as there are labels.
TEST(TDMWinResults, StandingsSortByKillsAndKeepTheLobbyOrderOnTies) {
    ResultScene s;
    // Bob and you tie on 7, Ann and Cid on 3. Bob and Ann stand earlier in the list, so they must
    // stay ahead, which takes a stable sort. The null entry checks that unset rows are dropped
    // before their kills are read.
    s.team(true, {resultRow("Ann", 3), resultRow("Bob", 7), nullptr, resultRow("Cid", 3), resultRow("you", 7), resultRow("Dee", 1)},
           {resultRow("Eve", 2), resultRow("Fay", 2)});
    s.run();
    TDMWinResults& r = *s.results;
    // The block keeps all five sorted rows; the limit of three applies to the labels, not to the
    // block.
    EXPECT_EQ(namesOf(r.winnerBlock), (std::vector<std::string>{"Bob", "you", "Ann", "Cid", "Dee"}));
    EXPECT_EQ(namesOf(r.loosersBlock), (std::vector<std::string>{"Eve", "Fay"}));
    EXPECT_EQ(s.texts(r.winnerTeamNames), (std::vector<std::string>{"Bob", "you", "Ann"}));
    EXPECT_EQ(s.texts(r.winnerTeamKills), (std::vector<std::string>{"7", "7", "3"}));
    // Fewer rows than labels: the last label keeps what the scene wrote.
    EXPECT_EQ(s.texts(r.LooseTeamNames), (std::vector<std::string>{"Eve", "Fay", ""}));
    EXPECT_EQ(s.texts(r.LooserTeamKills), (std::vector<std::string>{"2", "2", ""}));
    EXPECT_FALSE(r.IsPlayerMVP) << "second on equal kills";
    // The podium follows the same order as the labels, so second place on equal kills stands on
    // point 1.
    EXPECT_EQ(s.onPoint(1), "player");
}

// Free-for-all: one list of everybody, no coins, no victory or loss (the match scene's standings
// count those), the other side's models since no winner flag is set, never the most valuable.
TEST(TDMWinResults, FreeForAllCountsNeitherVictoryNorLossAndNeverMarksTheMostValuable) {
    struct Case {
        const char* name;
        int youKills;   // beside bots with 8, 5 and 2 kills
        std::vector<std::string> podium;
    };
    for (const Case& c : {
             Case{"1st", 10, {"player", "Rival", "Rival"}},
             Case{"2nd", 6, {"Rival", "player", "Rival"}},
             Case{"4th", 1, {"Rival", "Rival", "Rival"}},
         }) {
        SCOPED_TRACE(c.name);
        ResultScene s;
        // Set while the root is still inactive, so the result sees it on activation.
        s.results->IsFFA = true;
        // Clears the lobby again and then puts all four rows in team A's list. team() is not used
        // because it would also set the winner flag.
        s.lobby->ClearLobby();
        *s.lobby->TDMPlayerBlockTeamA = {resultRow("Kai", 5), resultRow("you", c.youKills, ""), resultRow("Lux", 8),
                                         resultRow("Moe", 2)};
        s.run(c.youKills, 2);
        TDMWinResults& r = *s.results;
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.onPoint(i), c.podium[i]) << "point " << i;
        // The bots have 8, 5 and 2 kills. With 10 the player is first and with 6 second, both
        // above 5; with 1 the player is fourth and has no point, so the model stays hidden.
        EXPECT_EQ(r.playerModel->activeSelf(), c.youKills > 5);
        EXPECT_FALSE(r.IsPlayerMVP);
        EXPECT_FALSE(r.victoryMessage->activeSelf());
        EXPECT_FALSE(r.defeatMessage->activeSelf());
        // The level still offers 500 coins, so 0 shows that this mode skips the payment and not
        // that there was nothing to pay.
        EXPECT_EQ(s.wallet->GetCoins(), 0);
        EXPECT_EQ(s.stats->GetPlayerVictories(), 0);
        EXPECT_EQ(s.stats->GetPlayerLosses(), 0);
        EXPECT_EQ(s.stats->GetPlayerMVP(), 0);
        // The match still counts as played and gets a history record, although neither a victory
        // nor a loss is added.
        EXPECT_EQ(s.stats->GetPlayedMatches(), 1);
        ASSERT_EQ(s.stats->GetStatsRecord().size(), 1u);
        EXPECT_EQ(s.stats->GetStatsRecord()[0].PlayerVictories, 0);
        EXPECT_EQ(s.stats->GetStatsRecord()[0].PlayerLosses, 0);
        EXPECT_EQ(s.stats->GetStatsRecord()[0].PlayerTotalKills, c.youKills);
        EXPECT_TRUE(r.PlayerMatchGeneralStats->IsPlayerMVP);
        // With 10 kills the player leads the list; with 6 or 1 Lux leads with 8.
        EXPECT_EQ(r.winnerTeamNames[0]->text, c.youKills == 10 ? "you" : "Lux");
    }
}

// The deathmatch achievement counts every deathmatch result, won or lost; the scene-naming flags
// change nothing.
TEST(TDMWinResults, ADeathmatchResultCountsForItsAchievementWonOrLost) {
    for (const bool won : {true, false}) {
        // A new scene for each outcome, with progress expected at 1 both times, so the count must
        // not carry over from the first pass to the second.
        ResultScene s;
        s.results->isTDM = true;
        s.results->IsHeadHunt = true;
        s.results->IsZombie = true;
        s.team(won, {resultRow("you", 3)}, {resultRow("Rival A", 5)});
        s.run();
        EXPECT_EQ(AchievementTracker::GetProgress(AchievementTracker::TDM_WINS), 1) << (won ? "won" : "lost");
        EXPECT_EQ(s.stats->GetPlayerVictories(), won ? 1 : 0);
    }
}

// Podium points bound the avatars; an empty id takes the side's first template, an unknown one
// none; a missing point skips its row.
TEST(TDMWinResults, AvatarsComeFromTheirSidesTemplatesByIdForAsManyRowsAsThereArePoints) {
    ResultScene s;
    // Ann's "2" gives MateTwo, Bob's empty id the first template MateOne, and Cid's "9" matches
    // nothing. Dee and you come fourth and fifth, beyond the three points.
    s.team(true,
           {resultRow("Ann", 9, "2"), resultRow("Bob", 8, ""), resultRow("Cid", 7, "9"), resultRow("Dee", 6, "1"),
            resultRow("you", 0)},
           {});
    engine::LogCapture log;
    s.run();
    EXPECT_EQ(s.onPoint(0), "MateTwo");
    EXPECT_EQ(s.onPoint(1), "MateOne");
    EXPECT_EQ(s.onPoint(2), "");
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "no avatar template with id \"9\""), 1);
    // Cid's slot is counted although it is empty, which keeps the index in placedAvatars equal to
    // the point's index.
    EXPECT_EQ(s.results->placedAvatars.size(), 3u) << "Dee and the player have no point";
    EXPECT_FALSE(s.results->playerModel->activeSelf());
    // Slot 1 is Bob's avatar, so it should stand on the second point at x = 2.
    const engine::Transform& placed = s.results->placedAvatars[1]->transform();
    // The parent is the common root, not the point, so the avatar has to take over the point's
    // position and rotation explicitly.
    EXPECT_EQ(placed.parent(), s.results->placementRoot.get());
    EXPECT_EQ(placed.position(), (Vector3{2.0f, 0.5f, 0.0f}));
    EXPECT_NEAR(placed.localEuler().y, 180.0f, 1e-3f) << "turned as its point";
    // Its template sits under an inactive parent, so this holds only if the copy was moved out to
    // the active podium.
    EXPECT_TRUE(placed.object().activeInHierarchy());

}

// Fewer rows than podium points leave the last points empty; a point the scene left unset skips
// its row with a line.
TEST(TDMWinResults, APodiumWithFewerRowsThanPointsOrAMissingPointPlacesWhatItCan) {
    ResultScene s;
    // Clears the middle point but keeps its entry, so the list still has three places.
    s.results->positionsTransforms[1] = {};
    // Team B wins, so its rows with 5 and 4 kills are placed. Rival B falls on the cleared point 1
    // and is not moved on to point 2.
    s.team(false, {resultRow("you", 9)}, {resultRow("Rival A", 5), resultRow("Rival B", 4)});
    engine::LogCapture log;
    s.run();
    EXPECT_EQ(s.onPoint(0), "Rival");
    EXPECT_EQ(s.onPoint(1), "");
    EXPECT_EQ(s.onPoint(2), "");
    // One slot for each of the two rows: the skipped one is kept as an empty entry, and point 2
    // gets none.
    EXPECT_EQ(s.results->placedAvatars.size(), 2u);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "podium point 1 is not set"), 1);
}

namespace {

// An avatar as the content dresses one: a look randomiser (off, so it keeps the recorded look)
// over two rigs, each a skinned body with two looks; the first look of rig 1 has two heads.
struct DressedAvatar {
    // Holds direct references to the rigs and heads so a test can read their state without
    // searching the hierarchy. The heads belong to rig 1 alone. It is created after a World in the
    // tests that use it.
    Ref<SceneObject> avatar;
    std::vector<Ref<SceneObject>> rigs, heads;

    DressedAvatar() {
        // Both materials must exist under these names before a look is applied, since looks refer
        // to them by name.
        engine::Material::create("ResultTestClothA");
        engine::Material::create("ResultTestClothB");
        avatar = SceneObject::create("Avatar");
        AllSelectableRigsNPC& looks = avatar->add<AllSelectableRigsNPC>();
        looks.setEnabled(false);
        for (int i = 0; i < 2; ++i) {
            Ref<SceneObject> rig = SceneObject::create("Rig" + std::to_string(i), *avatar);
            // Rig 0 is the avatar's own look, the one that must remain when nothing usable is
            // recorded.
            rig->setActive(i == 0);
            Ref<SceneObject> body = SceneObject::create("Body", *rig);
            body->add<engine::SkinnedMeshRenderer>().setMaterial(engine::Material::find("ResultTestClothA"));
            RigsSelectionController& variants = rig->add<RigsSelectionController>();
            // Switched off like the randomiser above, so it can't change the material while a test
            // runs.
            variants.setEnabled(false);
            Rigs first{body, "ResultTestClothA", {}};
            if (i == 1)
                for (int h = 0; h < 2; ++h) {
                    Ref<SceneObject> head = SceneObject::create("Head" + std::to_string(h), *rig);
                    // Both heads start hidden, so an active head can only come from the recorded
                    // look.
                    head->setActive(false);
                    first.HeadGroups.push_back(head);
                    heads.push_back(head);
                }
            // The two looks share one body and differ in material. The second has an empty head
            // list, so a recorded head index has nothing to select there.
            variants.TotalRigs = {first, Rigs{body, "ResultTestClothB", {}}};
            looks.AllRigs.push_back(rig);
            rigs.push_back(rig);
        }
    }
    // Passes true so that the search also reaches a rig that is switched off; the cases with rig 0
    // active still read the cloth of rig 1. Returns "" if there is no renderer or no material.
    std::string cloth(int rig) const {
        const auto* body = rigs[static_cast<size_t>(rig)]->findInChildren<engine::SkinnedMeshRenderer>(true);
        return body && body->material() ? body->material()->name() : "";
    }
};

}  // namespace

// A record is applied from rig to look to head, and a bad index ends it with one error while the
// earlier choices stand. Look 7 on rig 1 still switches to rig 1 but keeps ClothA; rig 5 leaves
// rig 0 active and also ignores the look recorded with it. The heads of a rig stay hidden unless
// the recorded index exists in the chosen look.
TEST(TDMWinResults, AnAvatarWearsItsBotsRecordedLookAndKeepsItsOwnOnABadRecord) {
    struct Case {
        const char* name;
        std::map<std::string, int> config;
        bool rig0, rig1;
        std::string cloth1;
        bool head0, head1;
        int errors;
    };
    for (const Case& c : {
             Case{"rig 1, first look, head 1", {{"MainRig", 1}, {"RigMaterial", 0}, {"HeadMesh", 1}}, false, true,
                  "ResultTestClothA", false, true, 0},
             Case{"rig 1, second look (no heads)", {{"MainRig", 1}, {"RigMaterial", 1}, {"HeadMesh", 1}}, false, true,
                  "ResultTestClothB", false, false, 0},
             Case{"no look recorded", {}, true, false, "ResultTestClothA", false, false, 0},
             Case{"a rig the avatar lacks", {{"MainRig", 5}, {"RigMaterial", 1}}, true, false, "ResultTestClothA", false,
                  false, 1},
             Case{"a look the rig lacks", {{"MainRig", 1}, {"RigMaterial", 7}}, false, true, "ResultTestClothA", false,
                  false, 1},
             Case{"a head the look lacks", {{"MainRig", 1}, {"RigMaterial", 0}, {"HeadMesh", 2}}, false, true,
                  "ResultTestClothA", false, false, 1},
         }) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        DressedAvatar a;
        engine::LogCapture log;
        // A static call on a bare avatar, so no result scene or lobby is needed here.
        TDMWinResults::SetRigConfigurations(*a.avatar, c.config);
        EXPECT_EQ(a.rigs[0]->activeSelf(), c.rig0);
        EXPECT_EQ(a.rigs[1]->activeSelf(), c.rig1);
        EXPECT_EQ(a.cloth(1), c.cloth1);
        EXPECT_EQ(a.heads[0]->activeSelf(), c.head0);
        EXPECT_EQ(a.heads[1]->activeSelf(), c.head1);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "Avatar: the recorded"), c.errors);
    }
    // The worlds of the loop are gone by now, so the plain object needs one of its own. There is
    // no expectation: the call only has to return.
    engine::test::World world;
    Ref<SceneObject> plain = SceneObject::create("Plain");
    TDMWinResults::SetRigConfigurations(*plain, {{"MainRig", 0}});   // no randomiser: nothing to do
}

// The podium dresses each bot's avatar from the bot's row.
TEST(TDMWinResults, PlacedAvatarsWearTheirRowsLook) {
    ResultScene s;
    // Declared after the scene, so it is built inside that scene's world and released before it.
    DressedAvatar look;
    look.avatar->transform().setParent(&s.templates->transform(), false);
    // An id that the fixture's own templates don't use, so the row can only match this avatar.
    look.avatar->add<AvatarID>().avatarID = "7";
    s.results->TeamAAvatars.push_back(look.avatar);
    auto bot = resultRow("Ann", 4, "7");
    bot->rigConfig = std::map<std::string, int>{{"MainRig", 1}, {"RigMaterial", 1}};
    s.team(true, {bot, resultRow("you", 2)}, {});
    s.run();
    // Ann has 4 kills against the player's 2, so her avatar is in slot 0.
    SceneObject& placed = *s.results->placedAvatars[0];
    auto* looks = placed.find<AllSelectableRigsNPC>();
    ASSERT_NE(looks, nullptr);
    EXPECT_FALSE(looks->AllRigs[0]->activeSelf());
    // Checks the whole hierarchy and not just the rig's own switch. If the copy's list still
    // pointed at the template's rigs, this would fail, because the template sits under an inactive
    // parent.
    EXPECT_TRUE(looks->AllRigs[1]->activeInHierarchy());
    EXPECT_EQ(looks->AllRigs[1]->findInChildren<engine::SkinnedMeshRenderer>(true)->material()->name(), "ResultTestClothB");
    // Dressing must change the copy only; otherwise the next bot with the same template would
    // start from this bot's look.
    EXPECT_TRUE(look.rigs[0]->activeSelf()) << "the template keeps its look";
}

// The double reward pays twice the level reward once, from the earned video only.
TEST(TDMWinResults, TheDoubleRewardPaysTwiceTheLevelRewardOnce) {
    ResultScene s;
    s.results->doubleRewardButton = SceneObject::create("DoubleRewardButton");
    s.team(true, {resultRow("you", 3)}, {});
    s.run();
    // The single reward has to be paid first, so that the differences below come from the double
    // reward alone.
    ASSERT_EQ(s.wallet->GetCoins(), 500);
    engine::LogCapture log;
    s.results->WatchVideoForDoubleReward();   // no ads facade: no video, nothing paid
    EXPECT_EQ(s.wallet->GetCoins(), 500);
    s.results->DoubleReward();
    // Twice the level reward comes on top of what was already paid: 500 + 2 * 500 = 1500.
    EXPECT_EQ(s.wallet->GetCoins(), 1500);
    EXPECT_FALSE(s.results->doubleRewardButton->activeSelf());
    s.results->DoubleReward();
    s.results->WatchVideoForDoubleReward();
    EXPECT_EQ(s.wallet->GetCoins(), 1500);
    // The two lines come from the second DoubleReward and the WatchVideoForDoubleReward after it.
    // The capture also covers the first video request, so that one must not log this text.
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "the double reward is already paid"), 2);
}

namespace {
// Replaces the ad display with a counter, so a test can tell how often the result asked for an
// interstitial.
class ResultInterstitialCore : public AdsCoreStandIn {
    ENGINE_COMPONENT(ResultInterstitialCore, AdsCoreStandIn)

public:
    int interstitials = 0;
    void Show_InterstitialAd() override { ++interstitials; }
};
}  // namespace

// With the ads facade the result shows one interstitial when it starts.
TEST(TDMWinResults, TheResultShowsAnInterstitialWhenTheFacadeExists) {
    ResultScene s;
    engine::test::TempFolder folder;
    // Works in a temporary folder, and is started before the services object that is created next.
    engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
    engine::create("AppServices");
    s.world.frame();
    Ref<ResultInterstitialCore> core = standInForAdsCore<ResultInterstitialCore>();
    // Fatal on failure, because the counter is read through this reference below.
    ASSERT_TRUE(core);
    s.team(false, {resultRow("you", 3)}, {resultRow("Rival A", 5)});
    s.run();
    EXPECT_EQ(core->interstitials, 1);
    // A further 60 frames show that the request is tied to the start and is not repeated by a
    // per-frame update.
    s.world.runFrames(60);
    EXPECT_EQ(core->interstitials, 1);
}

// Each button restores normal time, shows the loading screen and leaves 3 s later.
TEST(TDMWinResults, ButtonsLeaveThroughTheLoadingScreenAfterThreeSeconds) {
    struct Case {
        const char* name;
        // A pointer to the button's method, so the three buttons share one test body.
        void (TDMWinResults::*press)();
        std::string scene;
        bool weaponScreen;
    };
    for (const Case& c : {
             Case{"home", &TDMWinResults::GotoMainMenue, "MainMenue", false},
             Case{"upgrade weapon", &TDMWinResults::UpgradeWeapon, "MainMenue", true},
             Case{"restart", &TDMWinResults::RestartMission, "MiddleEast", false},
         }) {
        SCOPED_TRACE(c.name);
        ResultScene s;
        s.team(true, {resultRow("you", 3)}, {});
        s.run();
        // The list is static and still holds the load of the previous case.
        resultSceneLoads().clear();
        engine::Scenes::setChangeListener(&recordResultSceneChange);
        // Slows time first, so that the value 1 after the press proves that the button restored
        // it.
        engine::setTimeScale(0.1f);
        engine::Input::setCursorLock(engine::CursorLock::Locked);
        s.world.frame();
        EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::None) << "unlocked every frame";
        // Taken before the press, as the 3 s are counted from that moment.
        const double pressedAt = engine::time();
        ((*s.results).*c.press)();
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        EXPECT_TRUE(s.results->LoadingScreen->activeSelf());
        EXPECT_EQ(GameUtils::openSpecialScreenRequest, c.weaponScreen);
        if (c.weaponScreen) {
            // Read only when a request was made; without one the screen value has no meaning here.
            EXPECT_EQ(GameUtils::specialScreeToOpen, MenueScreenType::WeaponSelectionScreen);
        }
        while (engine::time() < pressedAt + 2.95) s.world.frame();
        // The limits 2.95 s and 3.1 s bracket the 3 s delay and leave room for the length of a
        // frame: nothing may load before the first, and the load must come before the second.
        EXPECT_TRUE(resultSceneLoads().empty());
        while (engine::time() < pressedAt + 3.1 && resultSceneLoads().empty()) s.world.frame();
        // Compares the whole list, so a second load or a wrong scene fails as well.
        EXPECT_EQ(resultSceneLoads(), std::vector<std::string>{c.scene});
    }
}
