// The end of a bot match without the match: "BotMatchEnd" holds the app services a match would
// have brought along, and the "TDMWinTour" run fills the match record as a won team deathmatch
// would leave it (both teams' rows with the bots' looks, the player's kills, deaths, head shots
// and streaks), loads "TDMWin" and plays it as a player would: it reads the standings and the
// podium, taps the XP breakdown's (or the rank-up panel's) continue, reads the reward cards, taps
// "Claim" and, back in "MainMenue", reads the stored statistics and the match history, then opens
// the statistics screen and reads it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/StatsScreen.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/RewardPanelMultiplayer.h"
#include "hud/results/TDMWinResults.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

// Drives the result scene from prepared data and logs what a player would see. The scene here only
// creates the app services; the autopilot then works as a state machine advanced once per frame
// end, with boolean flags so that each report and tap happens once. On its first frame it writes
// the shared lobby and the selected level, and only then loads the result scene, which reads them.
// From there it looks for whichever controller exists, the menu's or the result scene's, and hands
// the frame to the matching step.
ENGINE_SCENE(BotMatchEnd, Fixture, "a finished bot match's hand-over: the app services, before a result scene loads") {
    engine::create("AppServices");
}

namespace result_tour {

using engine::Ref;
using engine::SceneObject;

void say(const std::string& text) { engine::logInfo("[TDMWinTour] " + text); }

// An unset label reads as "(none)", which keeps it apart from a label that exists but holds no
// text.
std::string textOf(const Ref<engine::Text>& t) { return t ? t->text : std::string("(none)"); }
bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

// One bot's line in the record. The numbers are balanced by hand: the mates' 5 + 4 + 3 + 1 kills
// and the player's 7 make 20, which equals the rivals' deaths, and the rivals' 16 kills equal the
// deaths of the mates and the player. Change one side and the other, and the score in the log
// line, must follow.
struct BotRow {
    const char* name;
    int kills, deaths;
    const char* avatar;
    int rig, cloth, head;   // the recorded look; rig -1: none recorded
};

// A won team deathmatch of five against five on "TDMMiddleEast", 20 kills to 16.
const BotRow kMates[] = {{"Viper", 5, 3, "1", 1, 0, 1}, {"Nomad", 4, 4, "2", 0, 1, 0}, {"Rook", 3, 3, "3", 2, 0, 0},
                         {"Falcon", 1, 2, "", -1, 0, 0}};
const BotRow kRivals[] = {{"Jackal", 6, 3, "1", 0, 0, 1}, {"Raven", 4, 5, "2", 2, 1, 0}, {"Ghost", 3, 4, "3", 1, 0, 0},
                          {"Blaze", 2, 4, "1", 1, 1, 0}, {"Titan", 1, 4, "2", 0, 0, 0}};
// Used twice, for the player's row and for the lobby's own counters, so that the two agree. The
// "record:" log line spells the same figures out as text and has to be edited with them.
constexpr int playerKills = 7, playerDeaths = 4, playerHeadShots = 2;

// A negative rig leaves the row's look at its default instead of storing -1 as a rig index;
// Falcon, with an empty avatar id as well, covers that case.
std::shared_ptr<PlayerBlockFFA> rowOf(const BotRow& b) {
    auto row = std::make_shared<PlayerBlockFFA>();
    row->playerName = b.name;
    row->totalKills = b.kills;
    row->totalDeaths = b.deaths;
    row->avatarID = b.avatar;
    if (b.rig >= 0) row->rigConfig = std::map<std::string, int>{{"MainRig", b.rig}, {"RigMaterial", b.cloth}, {"HeadMesh", b.head}};
    return row;
}

// Clears and resets the lobby first, because it is a shared asset and could still hold an earlier
// match. The player's row gets neither avatar id nor look.
void fillRecord() {
    MultiplayerPlayersLobby& lobby = *MultiplayerPlayersLobby::Shared();
    lobby.ClearLobby();
    lobby.ResetAll();
    auto you = std::make_shared<PlayerBlockFFA>();
    you->playerName = "you";
    you->totalKills = playerKills;
    you->totalDeaths = playerDeaths;
    lobby.TDMPlayerBlockTeamA = std::make_shared<PlayerBlockList>();
    lobby.TDMPlayerBlockTeamB = std::make_shared<PlayerBlockList>();
    lobby.TDMPlayerBlockTeamA->push_back(rowOf(kMates[0]));
    // The player goes in second on purpose of order: the rows read 5, 7, 4, 3, 1 kills, so a
    // standings list that merely copied the record would not put the player first.
    lobby.TDMPlayerBlockTeamA->push_back(you);
    for (size_t i = 1; i < std::size(kMates); ++i) lobby.TDMPlayerBlockTeamA->push_back(rowOf(kMates[i]));
    for (const BotRow& b : kRivals) lobby.TDMPlayerBlockTeamB->push_back(rowOf(b));
    lobby.isMyTeamWinner = true;
    lobby.AddPlayerKills(playerKills);
    lobby.AddPlayerDeaths(playerDeaths);
    lobby.AddPlayerHeadShots(playerHeadShots);
    lobby.PlayerStreaks = {"Double Kill", "Killing Spree", "Triple Kill"};
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("TDMMiddleEast");
}

// What stands on a podium point: the player, or an avatar with its shown rig and cloth.
std::string podiumEntry(const Ref<SceneObject>& placed, const TDMWinResults& results) {
    if (!placed) return "nobody";
    // Compared by object, not by name: the player's model is the result scene's own object, so it
    // is recognised whatever it is called.
    if (placed == results.playerModel) return "the player";
    std::string line = placed->name();
    // An avatar without selectable rigs is reported by its name alone. Every active rig is added,
    // so two rigs left on at once would both show in the line.
    if (const auto* looks = placed->find<AllSelectableRigsNPC>())
        for (const Ref<SceneObject>& rig : looks->AllRigs)
            if (rig && rig->activeSelf()) {
                line += " " + rig->name();
                if (const auto* body = rig->findInChildren<engine::SkinnedMeshRenderer>(true); body && body->material())
                    line += " " + body->material()->name();
            }
    return line;
}

// Pairs names with kills by index and stops at the shorter list. Rows with an empty name are
// skipped, so names "you", "Viper", "" with kills "7", "5", "" give "you 7, Viper 5".
std::string joined(const std::vector<Ref<engine::Text>>& a, const std::vector<Ref<engine::Text>>& b) {
    std::string out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (textOf(a[i]).empty()) continue;
        out += (out.empty() ? "" : ", ") + textOf(a[i]) + " " + textOf(b[i]);
    }
    return out;
}

class TDMWinTour : public engine::Autopilot {
public:
    void frameStart() override { finger.frameStart(); }

    void frameEnd() override {
        if (!filled) {
            filled = true;
            fillRecord();
            say("record: a team deathmatch on TDMMiddleEast won 20 to 16; the player 7 kills, 4 deaths, 2 head shots");
            engine::Scenes::load("TDMWin");
            return;
        }
        // Checked before the result scene, so once the menu exists the breakdown step no longer
        // runs.
        if (MenueScreensController::instance) return inMenu();
        TDMWinResults* results = engine::findFirstOfType<TDMWinResults>();
        // Waits for the component's own start, so that the standings are not read before it has
        // run.
        if (!results || !results->hasStarted()) return;
        if (!standingsRead) {
            standingsRead = true;
            readStandings(*results);
        }
        playBreakdown(*results);
    }

private:
    void readStandings(const TDMWinResults& r) {
        say(std::string(shown(r.victoryMessage) ? "victory" : shown(r.defeatMessage) ? "defeat" : "no message") +
            ", coins " + std::to_string(r.playerWallet ? r.playerWallet->GetCoins() : 0) +
            (r.IsPlayerMVP ? ", the player most valuable" : ""));
        say("winners: " + joined(r.winnerTeamNames, r.winnerTeamKills));
        say("losers: " + joined(r.LooseTeamNames, r.LooserTeamKills));
        for (size_t i = 0; i < r.placedAvatars.size(); ++i)
            say("place " + std::to_string(i + 1) + ": " + podiumEntry(r.placedAvatars[i], r));
    }

    void playBreakdown(TDMWinResults& r) {
        GeneralMultiplayerStats* stats = r.PlayerMatchGeneralStats.get();
        // While a tap is still in progress nothing is read or pressed, which keeps one tap from
        // running into the next.
        if (!stats || finger.busy()) return;
        // The last element being shown is taken as the sign that the whole breakdown is out. The
        // empty check has to come before back().
        if (!rowsRead && stats->hasStarted() && !stats->AllStatsElements.empty() && shown(stats->AllStatsElements.back())) {
            rowsRead = true;
            say("xp rows " + textOf(stats->KillsTxt) + ", " + textOf(stats->HeadShotsTxt) + ", " + textOf(stats->MVP) +
                ", " + textOf(stats->AccuracyTxt) + ", " + textOf(stats->WeaponExperienceTxt) + ", " +
                textOf(stats->MatchPlay));
        }
        // Just one of the two continues is tapped, the rank-up panel's first if both are shown.
        // The return holds the reward cards back until a later frame.
        if (!continued) {
            RankShiftcontroller* rankUp = stats->RanksDisplayController.get();
            if (rankUp && shown(rankUp->ContinueButton)) {
                continued = true;
                say("rank-up: " + textOf(rankUp->CurrentAcquiredRank));
                finger.tap(*rankUp->ContinueButton);
            } else if (shown(stats->ContinueButton)) {
                continued = true;
                say("continue");
                finger.tap(*stats->ContinueButton);
            }
            return;
        }
        const RewardPanelMultiplayer* cards =
            stats->RewardPanel ? stats->RewardPanel->find<RewardPanelMultiplayer>() : nullptr;
        // The cards are counted at the moment the claim button appears, so the logged number is
        // what the player sees when able to claim.
        if (!claimed && cards && shown(cards->claimButton)) {
            claimed = true;
            int dealt = 0;
            for (const Ref<SceneObject>& card : cards->rewardsButtons) dealt += shown(card) ? 1 : 0;
            say("reward " + textOf(cards->goldRewardTxt) + ", " + std::to_string(dealt) + " cards; claim");
            finger.tap(*cards->claimButton);
        }
        // Only a report: if the overlay is never caught on a frame with the finger idle, the line
        // is missing but the run goes on.
        if (claimed && !loadingSeen && shown(r.LoadingScreen)) {
            loadingSeen = true;
            say("loading the menu");
        }
    }

    // In the menu: the stored figures at once, then, once the main screen is in, the statistics
    // screen as the player opens it.
    void inMenu() {
        // Unscaled time, so the waits below keep their length whatever the time scale is.
        const double now = engine::unscaledTime();
        // The first frame in the menu reads the stored profile straight from its assets, without
        // waiting for any screen, and starts the clock for the next step.
        if (menuAt < 0.0) {
            menuAt = now;
            const auto stats = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
            const auto wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
            say("menu: coins " + std::to_string(wallet->GetCoins()) + ", kills " + std::to_string(stats->GetPlayerKills()) +
                ", deaths " + std::to_string(stats->GetPlayerDeaths()) + ", victories " +
                std::to_string(stats->GetPlayerVictories()) + ", losses " + std::to_string(stats->GetPlayerLosses()) +
                ", MVP " + std::to_string(stats->GetPlayerMVP()) + ", matches " + std::to_string(stats->GetPlayedMatches()) +
                ", xp " + std::to_string(stats->GetPlayerXp()));
            for (const PlayerStatsBlock& b : stats->GetStatsRecord())
                say("history: kills " + std::to_string(b.PlayerTotalKills) + ", deaths " +
                    std::to_string(b.PlayerTotalDeaths) + ", victories " + std::to_string(b.PlayerVictories) +
                    ", losses " + std::to_string(b.PlayerLosses) + (b.IsMVP ? ", MVP" : ""));
            return;
        }
        const MenueScreensController& router = *MenueScreensController::instance;
        // With the menu reached at 10.0 s, the button is tapped on the first frame from 11.0 s on,
        // and the screen is read at least 1.8 s after that tap.
        if (statsAt < 0.0 && now >= menuAt + 1.0) {
            const SceneObject* button = menu_kit::child(router.object(), "MainGearScreen/Stats");
            // A missing button or a refused tap ends the run here, as nothing later could bring up
            // the statistics screen.
            if (!button || !finger.tap(*button)) {
                say("no statistics button");
                engine::App::quit();
                return;
            }
            statsAt = now;
            return;
        }
        // The last condition keeps the report from repeating should further frames run after the
        // quit is requested.
        if (statsAt < 0.0 || now < statsAt + 1.8 || statsRead) return;
        statsRead = true;
        const MenueScreen* screen = router.GetScreen(MenueScreenType::PlayerStats);
        const StatsScreen* shownStats = screen ? screen->object().findInChildren<StatsScreen>(true) : nullptr;
        if (!shownStats) {
            say("no statistics screen");
        } else {
            say("statistics screen: kills " + textOf(shownStats->KillTxt) + ", deaths " + textOf(shownStats->DeathsTxt) +
                ", K/D " + textOf(shownStats->KDTxt) + ", victories " + textOf(shownStats->VictoriesTxt) + ", losses " +
                textOf(shownStats->LossesTxt) + ", MVP " + textOf(shownStats->MVpTxt) + ", win rate " +
                textOf(shownStats->WinRationTxt));
            say("statistics screen, first matches: kills " + textOf(shownStats->KillTxt_5Matches) + ", deaths " +
                textOf(shownStats->DeathsTxt_5Matches) + ", victories " + textOf(shownStats->VictoriesTxt_5Matches) +
                ", losses " + textOf(shownStats->LossesTxt_5Matches) + ", MVP " + textOf(shownStats->MVpTxt_5Matches));
        }
        engine::App::quit();
    }

    menu_kit::Finger finger;
    bool filled = false, standingsRead = false, rowsRead = false, continued = false, claimed = false,
         loadingSeen = false;
    // Negative means "not reached yet". Both hold the unscaled time of their event, and statsAt is
    // set only after menuAt.
    double menuAt = -1.0, statsAt = -1.0;
    bool statsRead = false;
};

}  // namespace result_tour

ENGINE_AUTOPILOT(TDMWinTour, result_tour::TDMWinTour,
                 "BotMatchEnd: fills the record as a won team deathmatch, plays \"TDMWin\" (standings, podium, XP, "
                 "reward cards, claim) back to \"MainMenue\"")
