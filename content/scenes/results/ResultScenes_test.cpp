// The shipped result scenes over a filled match record, played to their end: the standings, the
// podium, what is counted and credited, the XP breakdown and its continue, the reward cards or the
// button row, and the way back to the menu.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/scenes/menu/menu_kit.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/AvatarID.h"
#include "hud/results/AvatarIKControlManager.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/RewardPanelMultiplayer.h"
#include "hud/results/TDMWinResults.h"
#include "missions/coverplayer/IKControl.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

using engine::Ref;
using engine::SceneObject;

std::shared_ptr<PlayerBlockFFA> matchRow(const std::string& name, int kills, const std::string& avatar,
                                         std::map<std::string, int> look = {}) {
    auto row = std::make_shared<PlayerBlockFFA>();
    row->playerName = name;
    row->totalKills = kills;
    row->totalDeaths = 4;
    row->avatarID = avatar;
    if (!look.empty()) row->rigConfig = std::move(look);
    return row;
}

bool visible(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

// The mesh a mesh renderer draws; null for other renderers.
const engine::Mesh* meshOf(const engine::Renderer& r) {
    if (const auto* plain = dynamic_cast<const engine::MeshRenderer*>(&r)) return plain->mesh();
    if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(&r)) return skinned->mesh();
    return nullptr;
}

// Whether something under `o` is drawn: an active renderer with a mesh and a material.
bool drawn(const SceneObject& o) {
    std::vector<engine::Renderer*> renderers;
    o.findAllInChildren(renderers, false);
    for (const engine::Renderer* r : renderers)
        if (r->enabled() && r->object().activeInHierarchy() && meshOf(*r) && r->material()) return true;
    return false;
}

void press(const Ref<SceneObject>& button) {
    engine::Button* b = button ? button->find<engine::Button>() : nullptr;
    if (!b) throw std::runtime_error("no button " + (button ? button->path() : std::string("(unset)")));
    b->onClick.raise();
}

// A match record as the bot match leaves it, then the result scene, driven like a player.
struct ResultRun {
    engine::test::World world;
    engine::AssetRef<MultiplayerPlayersLobby> lobby = MultiplayerPlayersLobby::Shared();
    engine::AssetRef<PlayerStatsProfileInfo> stats =
        engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    engine::AssetRef<PlayerWallet> wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    TDMWinResults* results = nullptr;

    ResultRun() {
        lobby->ClearLobby();
        lobby->ResetAll();
        lobby->TDMPlayerBlockTeamA = std::make_shared<PlayerBlockList>();
        lobby->TDMPlayerBlockTeamB = std::make_shared<PlayerBlockList>();
        lobby->PlayerStreaks = {"Double Kill", "Killing Spree"};
        auto level = engine::AssetRef<LevelDataFile>::load("CampaignL1");
        level->levelEndReward = 400;
        MenueSelectionStats::Shared()->selectedLevel = level;
    }

    void load(const char* scene, int kills, int deaths) {
        lobby->PlayerKills = kills;
        lobby->PlayerDeaths = deaths;
        lobby->PlayerHeadShots = 2;
        world.frame();
        engine::setTimeScale(0.1f);   // as the match's end left it
        if (!engine::Scenes::load(scene)) throw std::runtime_error(std::string("no scene ") + scene);
        world.frame();
        world.frame();
        results = engine::findFirstOfType<TDMWinResults>();
        if (!results) throw std::runtime_error(std::string(scene) + " has no TDMWinResults");
    }

    // Runs frames until `done` holds, at most `seconds` of game time.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine::time() + seconds;
        while (!done()) {
            if (engine::time() > end) return false;
            world.frame();
        }
        return true;
    }

    // The XP breakdown to its end and its continue (the rank-up panel's when a rank was reached);
    // returns what the continue opened.
    SceneObject* continueFromBreakdown() {
        GeneralMultiplayerStats& xp = *results->PlayerMatchGeneralStats;
        RankShiftcontroller* rankUp = xp.RanksDisplayController.get();
        const bool ended = runUntil([&] { return visible(xp.ContinueButton) || (rankUp && visible(rankUp->ContinueButton)); }, 20.0);
        if (!ended) throw std::runtime_error("the breakdown never offered its continue");
        press(visible(xp.ContinueButton) ? xp.ContinueButton : rankUp->ContinueButton);
        world.frame();
        return xp.RewardPanel.get();
    }

    // The leaving button's press to the menu's arrival.
    bool leaveToMenu(const Ref<SceneObject>& button) {
        press(button);
        if (!visible(results->LoadingScreen)) return false;
        return runUntil([] { return engine::test::sceneLoaded("MainMenue"); }, 3.2);
    }

    std::vector<std::string> podium() const {
        std::vector<std::string> out;
        for (const Ref<SceneObject>& placed : results->placedAvatars) {
            if (!placed) out.push_back("");
            else if (placed == results->playerModel) out.push_back("player");
            else out.push_back(placed->name());
        }
        return out;
    }
};

}  // namespace

// "TDMWinZombie" is built as "TDMWin" is; the zombie mode's tests replace it with a stand-in in
// this test program, so it is run by the app's scene runs only.

// Each result scene over its match: podium, message, reward and statistics, then the breakdown,
// what follows it and the way back to the menu, where nothing has been counted twice.
TEST(ResultScenes, EachResultPlaysFromTheRecordBackToTheMenu) {
    struct Case {
        const char* name;
        const char* scene;
        bool won;        // the lobby's winner flag (never set in free-for-all)
        int youKills;    // the player's row beside mates 8 and 5 (team A) or, in free-for-all, bots 9, 6, 3
        std::vector<std::string> podium;
        const char* message;   // "" in free-for-all
        const char* top;       // the first winner label
        int coins, victories, losses, mvp, tdmWins;
    };
    for (const Case& c : {
             Case{"deathmatch won, the player first", "TDMWin", true, 11,
                  {"player", "PodiumMate2 (Clone)", "PodiumMate1 (Clone)"}, "VictoryMessage", "you", 400, 1, 0, 1, 1},
             Case{"deathmatch lost", "TDMWin", false, 11,
                  {"PodiumRival1 (Clone)", "PodiumRival3 (Clone)"}, "DefeatMessage", "Raven", 400, 0, 1, 0, 1},
             Case{"head hunt won, the player second", "HeadHuntWin", true, 6,
                  {"PodiumMate2 (Clone)", "player", "PodiumMate1 (Clone)"}, "VictoryMessage", "Viper", 400, 1, 0, 0, 0},
             Case{"head hunt lost", "HeadHuntWin", false, 2,
                  {"PodiumRival1 (Clone)", "PodiumRival3 (Clone)"}, "DefeatMessage", "Raven", 400, 0, 1, 0, 0},
             Case{"free-for-all 1st", "FFAWin", false, 12,
                  {"player", "PodiumRival1 (Clone)", "PodiumRival2 (Clone)"}, "", "you", 0, 0, 0, 0, 0},
             Case{"free-for-all 2nd", "FFAWin", false, 7,
                  {"PodiumRival1 (Clone)", "player", "PodiumRival2 (Clone)"}, "", "Jackal", 0, 0, 0, 0, 0},
             Case{"free-for-all 4th", "FFAWin", false, 1,
                  {"PodiumRival1 (Clone)", "PodiumRival2 (Clone)", "PodiumRival3 (Clone)"}, "", "Jackal", 0, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        ResultRun run;
        const bool ffa = std::string(c.scene) == "FFAWin";
        if (ffa) {
            *run.lobby->TDMPlayerBlockTeamA = {matchRow("Jackal", 9, "1"), matchRow("you", c.youKills, ""),
                                               matchRow("Raven", 6, "2"), matchRow("Ghost", 3, "3")};
        } else {
            run.lobby->isMyTeamWinner = c.won;
            *run.lobby->TDMPlayerBlockTeamA = {matchRow("Viper", 8, "2", {{"MainRig", 2}, {"RigMaterial", 1}}),
                                               matchRow("you", c.youKills, ""), matchRow("Nomad", 5, "")};
            *run.lobby->TDMPlayerBlockTeamB = {matchRow("Jackal", 3, "1"), matchRow("Raven", 7, "")};
            // Raven's empty id takes the first template; Jackal has 3.
            (*run.lobby->TDMPlayerBlockTeamB)[0]->avatarID = "3";
        }
        engine::LogCapture log;
        run.load(c.scene, c.youKills, 4);
        TDMWinResults& r = *run.results;

        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_EQ(run.podium(), c.podium);
        for (const Ref<SceneObject>& placed : r.placedAvatars) {
            ASSERT_TRUE(placed);
            EXPECT_TRUE(drawn(*placed)) << placed->name() << " is drawn";
        }
        if (*c.message) {
            EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.won ? "you Won" : "you Loost"), 1);
            EXPECT_TRUE(visible(c.won ? r.victoryMessage : r.defeatMessage));
            EXPECT_FALSE(visible(c.won ? r.defeatMessage : r.victoryMessage));
        }
        EXPECT_EQ(run.wallet->GetCoins(), c.coins);
        EXPECT_EQ(run.stats->GetPlayerVictories(), c.victories);
        EXPECT_EQ(run.stats->GetPlayerLosses(), c.losses);
        EXPECT_EQ(run.stats->GetPlayerMVP(), c.mvp);
        EXPECT_EQ(run.stats->GetPlayerKills(), c.youKills);
        EXPECT_EQ(run.stats->GetPlayedMatches(), 1);
        EXPECT_EQ(AchievementTracker::GetProgress(AchievementTracker::TDM_WINS), c.tdmWins);
        ASSERT_EQ(run.stats->GetStatsRecord().size(), 1u);
        EXPECT_EQ(run.stats->GetStatsRecord()[0].PlayerVictories, c.victories);
        EXPECT_EQ(run.stats->GetStatsRecord()[0].PlayerLosses, c.losses);
        EXPECT_EQ(run.stats->GetStatsRecord()[0].IsMVP, c.mvp == 1);
        EXPECT_TRUE(visible(r.StreaksReward->object())) << "the streak list is open";
        EXPECT_EQ(r.winnerTeamNames[0]->text, c.top);

        SceneObject* afterwards = run.continueFromBreakdown();
        ASSERT_NE(afterwards, nullptr);
        EXPECT_TRUE(afterwards->activeInHierarchy());
        EXPECT_NE(r.PlayerMatchGeneralStats->MVP->text, "0 Xp") << "every result pays the MVP row";
        Ref<SceneObject> leave;
        if (ffa) {
            EXPECT_EQ(afterwards->find<RewardPanelMultiplayer>(), nullptr) << "no level reward in free-for-all";
            leave = *menu_kit::child(*afterwards, "HomeBtn");
        } else {
            RewardPanelMultiplayer& cards = *afterwards->find<RewardPanelMultiplayer>();
            ASSERT_TRUE(run.runUntil([&] { return visible(cards.claimButton); }, 3.0));
            EXPECT_EQ(cards.goldRewardTxt->text, "+400");
            for (const Ref<SceneObject>& card : cards.rewardsButtons) EXPECT_TRUE(visible(card));
            EXPECT_TRUE(visible(cards.doubleRewardButton));
            leave = cards.claimButton;
        }
        EXPECT_TRUE(run.leaveToMenu(leave)) << "back in the menu";
        EXPECT_EQ(run.wallet->GetCoins(), c.coins) << "credited once";
        EXPECT_EQ(run.stats->GetPlayedMatches(), 1);
        EXPECT_EQ(run.stats->GetPlayerVictories(), c.victories);
        EXPECT_EQ(run.stats->GetStatsRecord().size(), 1u);
    }
}

// A mate's avatar on the podium wears the look its bot recorded, and its pose comes from one of
// its settings.
TEST(ResultScenes, PodiumAvatarsWearTheirBotsLookAndTakeAPose) {
    ResultRun run;
    run.lobby->isMyTeamWinner = true;
    *run.lobby->TDMPlayerBlockTeamA = {matchRow("Viper", 8, "2", {{"MainRig", 0}, {"RigMaterial", 0}, {"HeadMesh", 1}}),
                                       matchRow("you", 2, "")};
    run.load("TDMWin", 2, 6);
    run.world.frame();
    const Ref<SceneObject>& mate = run.results->placedAvatars.at(0);
    ASSERT_TRUE(mate);
    EXPECT_EQ(mate->find<AvatarID>()->avatarID, "2");
    const auto& rigs = mate->find<AllSelectableRigsNPC>()->AllRigs;
    ASSERT_EQ(rigs.size(), 3u);
    EXPECT_TRUE(rigs[0]->activeSelf());
    EXPECT_FALSE(rigs[1]->activeSelf()) << "the template's own rig is put away";
    EXPECT_TRUE(visible(*menu_kit::child(*rigs[0], "Head Helmet")));
    EXPECT_FALSE(visible(*menu_kit::child(*rigs[0], "Head Cap")));
    const AvatarIKControlManager& pose = *mate->find<AvatarIKControlManager>();
    EXPECT_GE(pose.randomSettings, 0);
    EXPECT_TRUE(pose.AnimatorComponent);
    EXPECT_EQ(pose.AnimatorComponent->getInt("AnimState"), pose.avatarSettings[static_cast<size_t>(pose.randomSettings)].animationID);
    EXPECT_EQ(run.podium()[1], "player");
    EXPECT_TRUE(drawn(*run.results->playerModel));
}

// Every object the result scenes draw has its mesh and material; the loading overlay covers the
// screen only once the player leaves.
TEST(ResultScenes, EveryDrawnPartHasAMeshAndMaterial) {
    for (const char* scene : {"TDMWin", "FFAWin", "HeadHuntWin"}) {
        SCOPED_TRACE(scene);
        ResultRun run;
        run.load(scene, 0, 0);
        std::vector<engine::Renderer*> renderers;
        engine::findAllOfType(renderers, true);
        EXPECT_GT(renderers.size(), 5u);
        for (const engine::Renderer* r : renderers) {
            EXPECT_TRUE(meshOf(*r)) << r->object().path();
            EXPECT_TRUE(r->material()) << r->object().path();
        }
        EXPECT_FALSE(visible(run.results->LoadingScreen));
    }
}

// "Upgrade weapon" leaves for the menu with its request for the weapon screen, which the menu
// takes up (and clears) when it arrives.
TEST(ResultScenes, UpgradeWeaponLeavesForTheMenuWithItsScreenRequest) {
    ResultRun run;
    run.lobby->isMyTeamWinner = true;
    *run.lobby->TDMPlayerBlockTeamA = {matchRow("you", 4, "")};
    run.load("TDMWin", 4, 1);
    SceneObject* cards = run.continueFromBreakdown();
    ASSERT_NE(cards, nullptr);
    SceneObject* upgrade = menu_kit::child(*cards, "Cards/UpgradeWeaponBtn");
    ASSERT_NE(upgrade, nullptr);
    ASSERT_TRUE(run.runUntil([&] { return upgrade->activeInHierarchy(); }, 3.0));
    EXPECT_TRUE(run.leaveToMenu(*upgrade));
    run.world.frame();
    EXPECT_FALSE(GameUtils::openSpecialScreenRequest) << "the menu took the request";
}
