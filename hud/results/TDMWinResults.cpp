/*
 * Turns the finished match record into a result screen, then carries the player out of it. Rows
 * from the lobby are copied and sorted by kills, and those copies feed both the labels and the
 * podium. Placing the podium also decides IsPlayerMVP, which the statistics use afterwards, so the
 * standings have to be built before anything is recorded. The leave buttons share one preparation
 * step and load their scene through a delayed call by name. The double reward is guarded by
 * doubleRewardPaid, which holds for the life of this object.
 */
#include "hud/results/TDMWinResults.h"

#include <algorithm>
#include <climits>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/RigsSelectionController.h"
#include "frontend/GameUtils.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/AvatarID.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "services/ads/AdsHandler.h"

// DoubleReward is left out on purpose: it pays only from an earned rewarded video.
ENGINE_METHODS(TDMWinResults, GotoMainMenue, UpgradeWeapon, RestartMission, DelayedGoToMainMenue,
               DelayedRestartMission, WatchVideoForDoubleReward)
ENGINE_FIELDS(TDMWinResults, IsZombie, IsHeadHunt, IsFFA, isTDM, PlayerMatchGeneralStats, StreaksReward, placementRoot,
              positionsTransforms, playerModel, victoryMessage, defeatMessage, LoadingScreen, winnerTeamNames,
              winnerTeamKills, LooseTeamNames, LooserTeamKills, TeamAAvatars, TeamBAvatars, doubleRewardButton,
              IsPlayerMVP, placedAvatars)
// The sequence runs before anything else of the scene starts: the XP panel reads the
// most-valuable-player flag when it starts.
ENGINE_EXECUTION_ORDER(TDMWinResults, -100)

namespace {

constexpr float resultsFullSpeedStep = 0.02f;
const char* const resultsMenuScene = "MainMenue";
// The row with exactly this name is taken for the player's own: it gets playerModel on the podium
// instead of a template copy and can earn IsPlayerMVP.
const char* const playerRowName = "you";

// The copy of a lobby row the standings keep.
PlayerBlockFFA standingsCopy(const PlayerBlockFFA& row) {
    // Only these four fields are carried over; the others keep their defaults, so a standings
    // feature that needs another field must copy it here.
    PlayerBlockFFA copy;
    copy.playerName = row.playerName;
    copy.avatarID = row.avatarID;
    copy.totalKills = row.totalKills;
    copy.rigConfig = row.rigConfig;
    return copy;
}

// Copies of the set rows of `rows`, most kills first; equal kills keep the lobby's order.
std::vector<PlayerBlockFFA> sortedByKills(const std::shared_ptr<PlayerBlockList>& rows) {
    std::vector<PlayerBlockFFA> out;
    if (rows)
        for (const std::shared_ptr<PlayerBlockFFA>& row : *rows)
            if (row) out.push_back(standingsCopy(*row));
    // Stability is what keeps ties in lobby order: kills of 5, 9, 5 become 9, first 5, second 5.
    // The comparison must stay strict, since std::stable_sort requires equal rows to compare false
    // both ways.
    std::stable_sort(out.begin(), out.end(),
                     [](const PlayerBlockFFA& a, const PlayerBlockFFA& b) { return a.totalKills > b.totalKills; });
    return out;
}

// Name and kill labels, row by row, while there are both a label and a row.
void fillStandings(const std::vector<PlayerBlockFFA>& rows, const std::vector<engine::Ref<engine::Text>>& names,
                   const std::vector<engine::Ref<engine::Text>>& kills) {
    // Names and kills run in separate loops because the two label lists may differ in length.
    // Labels beyond the last row keep the text they already have.
    for (size_t i = 0; i < names.size() && i < rows.size(); ++i)
        if (engine::Text* label = names[i].get()) label->text = rows[i].playerName;
    for (size_t i = 0; i < kills.size() && i < rows.size(); ++i)
        if (engine::Text* label = kills[i].get()) label->text = std::to_string(rows[i].totalKills);
}

void showResultObject(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (engine::SceneObject* object = o.get()) object->setActive(active);
}

}  // namespace

void TDMWinResults::onStart() {
    engine::Prefs::setInt("HasPlayedGameplay", 1);
    if (!lobby) engine::logError("TDMWinResults: lobby is not set; the standings are empty");
    // Has to come before the statistics below: PlaceAvatars, called from either branch, sets
    // IsPlayerMVP.
    if (IsFFA)
        SetUpStatsFFA();
    else
        SetUpStats();

    engine::setTimeScale(1.0f);
    engine::setFixedStep(resultsFullSpeedStep);

    if (isTDM) AchievementTracker::TrackTDMWins(1);

    if (GeneralMultiplayerStats* xpPanel = PlayerMatchGeneralStats.get()) xpPanel->PlayerIsMVP();
    if (InGameStreaksReward* streaks = StreaksReward.get()) streaks->object().setActive(true);

    if (AdsHandler* ads = AdsHandler::instance.get()) ads->ShowInterstitialAd();

    const MultiplayerPlayersLobby* record = lobby.get();
    // Without a lobby the match still counts as played, with 0 kills and 0 deaths, and IsMyTeamWin
    // answers false, so a team mode records a loss.
    const int kills = record ? record->PlayerKills : 0;
    const int deaths = record ? record->PlayerDeaths : 0;
    const bool won = IsMyTeamWin();
    PlayerStatsProfileInfo* stats = PlayerStatsProfile.get();
    // This leaves onStart early, so a step that doesn't depend on the profile belongs above it.
    if (!stats) {
        engine::logError("TDMWinResults: PlayerStatsProfile is not set; the match is not recorded");
        return;
    }
    stats->AddPlayerDeaths(deaths);
    stats->AddPlayerKills(kills);
    if (IsPlayerMVP) stats->AddPlayerMVP();
    // A free-for-all result adds neither a victory nor a loss, and the history block below
    // likewise gets 0 for both.
    if (!IsFFA) {
        if (won)
            stats->AddPlayerVictory();
        else
            stats->AddPlayerLosses();
    }
    stats->AddTotalPlayedMatches();

    PlayerStatsBlock block;
    block.PlayerKD = 0.0f;
    block.PlayerTotalKills = kills;
    block.PlayerTotalDeaths = deaths;
    block.PlayerVictories = won && !IsFFA ? 1 : 0;
    block.PlayerLosses = !won && !IsFFA ? 1 : 0;
    block.IsMVP = IsPlayerMVP;
    stats->AddPlayerStatsBlock(block);
}

void TDMWinResults::onFrame() {
    // Repeated every frame, so a lock set by other code lasts no longer than until the next call.
    engine::Input::setCursorLock(engine::CursorLock::None);
    engine::Input::setCursorVisible(true);
}

bool TDMWinResults::IsMyTeamWin() const { return lobby && lobby->isMyTeamWinner; }

// ------------------------------------------------------------------------------------ standings

void TDMWinResults::SetUpStats() {
    // The reward is credited on a defeat as well as a victory. A missing level or wallet skips the
    // credit and the standings are still built.
    if (const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menuStats.get())) {
        if (PlayerWallet* wallet = playerWallet.get())
            wallet->AddCoins(level->levelEndReward);
        else
            engine::logError("TDMWinResults: playerWallet is not set; the level reward is not credited");
    }

    const MultiplayerPlayersLobby* record = lobby.get();
    // A named empty pointer gives the references below something that lives to the end of the
    // method, and lets both sides of each choice bind without copying a shared_ptr.
    const std::shared_ptr<PlayerBlockList> none;
    const bool won = IsMyTeamWin();
    if (won) engine::logError("you Won");
    else engine::logError("you Loost");
    const std::shared_ptr<PlayerBlockList>& teamA = record ? record->TDMPlayerBlockTeamA : none;
    const std::shared_ptr<PlayerBlockList>& teamB = record ? record->TDMPlayerBlockTeamB : none;
    // Team A is the player's side. On a win it fills the winners' list; on a defeat team B does,
    // and team A goes to the losers.
    winnerBlock = sortedByKills(won ? teamA : teamB);
    loosersBlock = sortedByKills(won ? teamB : teamA);

    fillStandings(winnerBlock, winnerTeamNames, winnerTeamKills);
    fillStandings(loosersBlock, LooseTeamNames, LooserTeamKills);

    PlaceAvatars();
    showResultObject(won ? victoryMessage : defeatMessage, true);
}

void TDMWinResults::SetUpStatsFFA() {
    // Every participant is taken from the team A list. The losers' list is emptied, and this path
    // credits no coins and shows neither the victory nor the defeat message.
    winnerBlock = sortedByKills(lobby ? lobby->TDMPlayerBlockTeamA : nullptr);
    loosersBlock.clear();
    fillStandings(winnerBlock, winnerTeamNames, winnerTeamKills);
    PlaceAvatars();
}

// ------------------------------------------------------------------------------------ podium

void TDMWinResults::PlaceAvatars() {
    const bool myTeamWon = IsMyTeamWin();
    // Each podium place handled below adds exactly one entry, an empty reference where no avatar
    // could be placed, so index i here matches rank i in winnerBlock.
    placedAvatars.clear();
    for (size_t i = 0; i < winnerBlock.size() && i < positionsTransforms.size(); ++i) {
        const PlayerBlockFFA& row = winnerBlock[i];
        engine::Transform* point = positionsTransforms[i].get();
        if (!point) {
            engine::logError("TDMWinResults: podium point " + std::to_string(i) + " is not set; " + row.playerName +
                             " gets no avatar");
            placedAvatars.emplace_back();
            continue;
        }
        if (row.playerName == playerRowName) {
            // The player must be on the winning side and first after sorting. With 9 kills each, a
            // bot listed earlier in the lobby stays ahead and the flag remains false.
            if (myTeamWon && i == 0) IsPlayerMVP = true;
            if (engine::SceneObject* model = playerModel.get()) {
                model->setActive(true);
                // The player's model takes just the position of the point and keeps its own
                // rotation, whereas the created avatars below take both.
                model->transform().setPosition(point->position());
                placedAvatars.push_back(*model);
            } else {
                placedAvatars.emplace_back();
            }
            continue;
        }
        // In team modes the podium holds the winning side, so the player's-side templates fit when
        // the player's team won and the other set when it lost.
        engine::Ref<engine::SceneObject> avatar = GetAvatar(row.avatarID, myTeamWon);
        if (avatar) {
            avatar->transform().setPositionAndRotation(point->position(), point->rotation());
            if (row.rigConfig) SetRigConfigurations(*avatar, *row.rigConfig);
        }
        placedAvatars.push_back(avatar);
    }
}

engine::Ref<engine::SceneObject> TDMWinResults::GetAvatar(const std::string& avatarID, bool IsMyTeam) {
    const std::vector<engine::Ref<engine::SceneObject>>& templates = IsMyTeam ? TeamAAvatars : TeamBAvatars;
    const engine::SceneObject* chosen = nullptr;
    for (const engine::Ref<engine::SceneObject>& candidate : templates) {
        const engine::SceneObject* t = candidate.get();
        if (!t) continue;
        // An empty id accepts the first template that is set. Otherwise the first one with a
        // matching tag wins, so a later template with the same id is never reached.
        if (avatarID.empty()) {
            chosen = t;
            break;
        }
        const AvatarID* tag = t->find<AvatarID>();
        if (tag && tag->avatarID == avatarID) {
            chosen = t;
            break;
        }
    }
    if (!chosen) {
        engine::logError("TDMWinResults: no avatar template with id \"" + avatarID + "\" on the " +
                         (IsMyTeam ? "player's side" : "other side"));
        return {};
    }
    engine::Ref<engine::SceneObject> copy = engine::create(*chosen, placementRoot.get());
    // Activated explicitly, so the copy is switched on even if its template is kept inactive.
    if (copy) copy->setActive(true);
    return copy;
}

void TDMWinResults::SetRigConfigurations(engine::SceneObject& Avatar, const std::map<std::string, int>& ConfigSettings) {
    AllSelectableRigsNPC* looks = Avatar.findInChildren<AllSelectableRigsNPC>(true);
    if (!looks) return;
    // A missing key reads as -1, and the checks below treat any negative value as not recorded,
    // which ends the dressing quietly; an index that is too large is logged instead.
    const auto entry = [&](const char* key) {
        const auto it = ConfigSettings.find(key);
        return it == ConfigSettings.end() ? -1 : it->second;
    };
    const int mainRig = entry("MainRig");
    // A bot that showed no rig recorded no look: the template's stays.
    if (mainRig < 0) return;
    // Negative values are already gone, so the cast to size_t can't wrap. Checking before any rig
    // is switched means a bad index leaves the template look whole.
    if (static_cast<size_t>(mainRig) >= looks->AllRigs.size() || !looks->AllRigs[static_cast<size_t>(mainRig)]) {
        engine::logError(Avatar.name() + ": the recorded rig " + std::to_string(mainRig) +
                         " is not one of the avatar's rigs; its template look stays");
        return;
    }
    // With four rigs and mainRig 2, rigs 0, 1 and 3 go off and 2 goes on.
    for (size_t i = 0; i < looks->AllRigs.size(); ++i)
        if (engine::SceneObject* rig = looks->AllRigs[i].get()) rig->setActive(static_cast<int>(i) == mainRig);

    engine::SceneObject& rig = *looks->AllRigs[static_cast<size_t>(mainRig)];
    const RigsSelectionController* variants = rig.findInChildren<RigsSelectionController>(true);
    const int material = entry("RigMaterial");
    if (!variants || material < 0) return;
    if (static_cast<size_t>(material) >= variants->TotalRigs.size()) {
        engine::logError(Avatar.name() + ": the recorded rig material " + std::to_string(material) +
                         " is not one of rig " + std::to_string(mainRig) + "'s looks");
        return;
    }
    // The head groups belong to the look chosen by the material index, so a head index has meaning
    // only after that index has been checked.
    const Rigs& look = variants->TotalRigs[static_cast<size_t>(material)];
    // A look without a material name, or one whose material fails to load, keeps the current
    // material, and the head is still applied.
    if (auto* skin = rig.findInChildren<engine::SkinnedMeshRenderer>(true))
        if (!look.RendererMaterial.empty())
            if (auto shared = engine::Material::load(look.RendererMaterial)) skin->setMaterial(std::move(shared));
    if (look.HeadGroups.empty()) return;
    const int head = entry("HeadMesh");
    if (head < 0) return;
    if (static_cast<size_t>(head) >= look.HeadGroups.size() || !look.HeadGroups[static_cast<size_t>(head)]) {
        engine::logError(Avatar.name() + ": the recorded head " + std::to_string(head) + " is not one of the look's heads");
        return;
    }
    look.HeadGroups[static_cast<size_t>(head)]->setActive(true);
}

// ------------------------------------------------------------------------------------ rewards

void TDMWinResults::WatchVideoForDoubleReward() {
    // Checked before the video, so that nobody watches one for a reward already paid. DoubleReward
    // checks again, because a second video could be requested before the first has paid.
    if (doubleRewardPaid) {
        engine::logError("TDMWinResults: the double reward is already paid");
        return;
    }
    AdsHandler::ShowRewardedThenGrant("TDMWinResults", *this, &TDMWinResults::DoubleReward);
}

void TDMWinResults::DoubleReward() {
    if (doubleRewardPaid) {
        engine::logError("TDMWinResults: the double reward is already paid");
        return;
    }
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menuStats.get());
    PlayerWallet* wallet = playerWallet.get();
    if (!level || !wallet) {
        // Only the wallet is reported here, as a missing level was already reported by the lookup
        // above.
        if (!wallet) engine::logError("TDMWinResults: playerWallet is not set; no double reward");
        return;
    }
    // Set only once both level and wallet are known, so a failed attempt doesn't use up the
    // reward.
    doubleRewardPaid = true;
    // Widened before multiplying: a reward of 1,500,000,000 doubles to 3,000,000,000, past a
    // 32-bit int, and is clamped to INT_MAX instead of overflowing. A reward of 750 pays 1500, on
    // top of the 750 a team mode credited at the start.
    const long long twice = 2LL * level->levelEndReward;
    wallet->AddCoins(static_cast<int>(std::clamp(twice, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX))));
    showResultObject(doubleRewardButton, false);
}

// ------------------------------------------------------------------------------------ buttons

void TDMWinResults::PrepareLeaving() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(resultsFullSpeedStep);
    // Callers that then can't leave have to hide this screen again, as the restart path does.
    showResultObject(LoadingScreen, true);
}

void TDMWinResults::GotoMainMenue() {
    PrepareLeaving();
    // The string has to match the method name registered with ENGINE_METHODS, so renaming the
    // method means changing both.
    callLater("DelayedGoToMainMenue", leaveDelay);
}

void TDMWinResults::UpgradeWeapon() {
    // The request is kept outside this object, so it is still there for the menu after this scene
    // is gone. It is set before the ordinary way back to the menu begins.
    GameUtils::openSpecialScreenRequest = true;
    GameUtils::specialScreeToOpen = MenueScreenType::WeaponSelectionScreen;
    GotoMainMenue();
}

void TDMWinResults::DelayedGoToMainMenue() { engine::Scenes::load(resultsMenuScene); }

void TDMWinResults::RestartMission() {
    PrepareLeaving();
    // Tested up front, so that an impossible restart takes the loading screen away at once instead
    // of after the 3 s delay. The name itself is not kept.
    if (RestartScene().empty()) {
        showResultObject(LoadingScreen, false);
        return;
    }
    callLater("DelayedRestartMission", leaveDelay);
}

std::string TDMWinResults::RestartScene() const {
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menuStats.get());
    if (!level) return {};
    // The enumerator's name doubles as the scene name, so renaming either one alone makes the
    // restart fail with the error below. An empty result means no restart, and the reason has been
    // logged by then.
    std::string scene = engine::enumName(level->environment);
    if (!engine::Scenes::exists(scene)) {
        engine::logError("TDMWinResults: the level's environment scene \"" + scene + "\" does not exist; no restart");
        return {};
    }
    return scene;
}

void TDMWinResults::DelayedRestartMission() {
    // Looked up afresh, so the selection as it stands after the delay decides the scene. If it no
    // longer gives one, the loading screen is hidden and the results stay usable.
    const std::string scene = RestartScene();
    if (scene.empty()) {
        showResultObject(LoadingScreen, false);
        return;
    }
    engine::Scenes::load(scene);
}
