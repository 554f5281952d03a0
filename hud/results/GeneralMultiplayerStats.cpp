/*
 * Turns the match's figures into XP rows, a stored amount and a running bar, all from one
 * coroutine that onStart begins. PopulateStats checks its links and writes the header, FillRows
 * computes and writes the rows and returns the earned total, and then the rows are revealed, the
 * XP is stored and the bar runs. Two amounts leave that total: the store takes it times the global
 * multiplier, while the bar and the rank-up panel use it as it is. Every way out of the coroutine
 * either shows the continue button or opens the rank-up panel.
 */
#include "hud/results/GeneralMultiplayerStats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

ENGINE_METHODS(GeneralMultiplayerStats, PlayerIsMVP, CloseAndSHowRewardPanel)
ENGINE_FIELDS(GeneralMultiplayerStats, RanksDisplayController, KillsTxt, MVP, HeadShotsTxt, AccuracyTxt,
              WeaponExperienceTxt, MatchPlay, CurrentRankTxt, NextRankTxt, CurrentRankNameTxt, CurrentTotalXp,
              RewardPanel, ContinueButton, CurrentRankMainDisplayPng, XpFillBar, AllStatsElements, IsPlayerMVP)

namespace {

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.get()) o->setActive(active);
}

std::string xpText(long long xp) { return std::to_string(xp) + " Xp"; }

// A product of designer amounts and match counts, kept inside the int range.
int clampedProduct(long long a, long long b) {
    // The int arguments are multiplied as long long, so the product itself cannot overflow before
    // it is clamped: 100000 × 100000 becomes INT_MAX instead of a wrapped number.
    return static_cast<int>(std::clamp(a * b, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

}  // namespace

// FillRows reads the flag once, so a call after that changes neither the row nor the earned total.
void GeneralMultiplayerStats::PlayerIsMVP() { IsPlayerMVP = true; }

void GeneralMultiplayerStats::CloseAndSHowRewardPanel() {
    setActive(RewardPanel, true);
    object().setActive(false);
}

void GeneralMultiplayerStats::onStart() {
    // Hidden before the coroutine begins, so that its reveal loop has something to reveal.
    for (const engine::Ref<engine::SceneObject>& row : AllStatsElements) setActive(row, false);
    startRoutine(PopulateStats());
}

// Needs PlayerStatsInfo to be set, which PopulateStats has checked before the call. `rank` is the
// index from 0.
long long GeneralMultiplayerStats::FillRows(int rank) {
    const PlayerStatsProfileInfo& stats = *PlayerStatsInfo;
    const MultiplayerPlayersLobby* lobby = Lobby.get();
    if (!lobby) engine::logError("GeneralMultiplayerStats: Lobby is not set; the match counts read as 0");
    const int kills = lobby ? lobby->PlayerKills : 0;
    const int headShots = lobby ? lobby->PlayerHeadShots : 0;
    // Without a selected level the match pays no match-play XP; the win panel has said so already.
    const MenueSelectionStats* selection = MenueStatsProfile.get();
    const LevelDataFile* level = selection ? selection->selectedLevel.get() : nullptr;

    killsXp = clampedProduct(kills, stats.GetKillXp());
    headShotsXp = clampedProduct(headShots, stats.GetKillXp());   // shown, not earned
    // At rank index 2 an amount of 25 shows as 75, while the total below gains 25.
    mvpXp = IsPlayerMVP ? clampedProduct(stats.GetMVPXp(), rank + 1) : 0;
    // The upper bound is exclusive, hence the + 1 that lets 64 be drawn. Accuracy is drawn before
    // weapon; a seeded run gives other rows if the two change places.
    accuracyXp = engine::Random::range(accuracyMin, accuracyMax + 1);
    weaponXp = engine::Random::range(weaponMin, weaponMax + 1);
    matchPlayXp = level ? level->xpGain : 0;

    // The cast on the first term makes the whole sum long long, so several clamped rows can be
    // added without overflow.
    long long earned = static_cast<long long>(killsXp) + accuracyXp + weaponXp + matchPlayXp;
    if (IsPlayerMVP) earned += stats.GetMVPXp();   // the row shows the rank's multiple; E gains the plain amount

    setText(KillsTxt, xpText(killsXp));
    setText(HeadShotsTxt, xpText(headShotsXp));
    setText(MVP, xpText(mvpXp));
    setText(AccuracyTxt, xpText(accuracyXp));
    setText(WeaponExperienceTxt, xpText(weaponXp));
    setText(MatchPlay, xpText(matchPlayXp));
    // The tests find this line by its level and exact text.
    engine::logError("TOtal XP : " + std::to_string(earned));
    return earned;
}

engine::Routine GeneralMultiplayerStats::PopulateStats() {
    PlayerStatsProfileInfo* stats = PlayerStatsInfo.get();
    RanksProfiles* ranks = stats ? stats->RankProfiles.get() : nullptr;
    if (!ranks) {
        // Nothing to show or store against: the player can still go on.
        engine::logError(stats ? "GeneralMultiplayerStats: the player statistics have no rank table; no XP stored"
                               : "GeneralMultiplayerStats: PlayerStatsInfo is not set; no XP stored");
        setActive(ContinueButton, true);
        co_return;
    }

    // Header
    const int rank = ranks->GetCurrentRank();
    if (engine::Image* badge = CurrentRankMainDisplayPng.get()) badge->sprite = ranks->GetRankProfileInfo(rank).rankSprite;
    setText(CurrentRankNameTxt, ranks->GetCurrentRankName());
    setText(CurrentTotalXp,
            std::to_string(stats->GetPlayerXp()) + "/" + std::to_string(ranks->GetCurrentTargetXpToNextRank()));
    // The rank is an index from 0, so index 3 reads as rank 4 with 5 as the next.
    setText(CurrentRankTxt, std::to_string(rank + 1));
    setText(NextRankTxt, std::to_string(rank + 2));

    // The texts are written while the rows are still hidden, so each row appears with its figure
    // in place.
    earnedXp = FillRows(rank);

    for (const engine::Ref<engine::SceneObject>& row : AllStatsElements) {
        setActive(row, true);
        // Also waited after the last row: six rows take 1.8 s before the XP is stored.
        co_await engine::waitSeconds(rowRevealSeconds);
    }
    co_await engine::nextFrame();

    // XP is stored before the bar runs, so leaving the screen early keeps it.
    const double start = stats->GetPlayerXp();
    // `start` was read before the store below. Reading it afterwards would count the match twice
    // in the bar.
    const double end = start + static_cast<double>(earnedXp);
    // Truncated towards zero: 190 at a multiplier of 1.5 stores 285, while the bar still gains
    // 190.
    const double stored = std::trunc(static_cast<double>(earnedXp) * GameUtils::PlayerXpMultiplier);
    // Clamped while still a double, because converting a double outside the int range is
    // undefined.
    stats->AddPlayerXp(static_cast<int>(std::clamp(stored, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))));

    if (engine::Text* label = CurrentTotalXp.get()) label->text.reserve(64);   // the bar's texts fit
    double elapsed = 0.0;   // summed in double, so 180 frames of 1/60 s make the full 3 s
    while (elapsed < barSeconds) {
        elapsed += engine::frameTime();
        // The clamp makes the last step land exactly on `end`, even when a long frame carries
        // `elapsed` past the 3 s.
        const double shown = start + (end - start) * std::clamp(elapsed / barSeconds, 0.0, 1.0);
        const int target = ranks->GetCurrentTargetXpToNextRank();
        if (target <= 0) {
            // A table without a next target: no rank to reach, the bar shows full.
            engine::logError("GeneralMultiplayerStats: the next rank's target is " + std::to_string(target) +
                             "; no rank-up");
            if (engine::Image* fill = XpFillBar.get()) fill->setFillAmount(1.0f);
            WriteXpText(shown, target);
            setActive(ContinueButton, true);
            co_return;
        }
        // The fill is the share of the whole target, not of this match's gain: 95 of 5000 fills
        // 0.019.
        if (engine::Image* fill = XpFillBar.get()) fill->setFillAmount(static_cast<float>(shown / target));
        WriteXpText(shown, target);
        engine::logError([&] { return "Elapsed Time : " + engine::toText(static_cast<float>(elapsed)); });
        if (shown >= target) {
            // A frame's step can carry `shown` past the target, so the label is set to the target
            // itself for the hold, such as "1000/1000".
            WriteXpText(target, target);
            co_await engine::waitSeconds(targetHoldSeconds);
            RankShiftcontroller* rankUp = RanksDisplayController.get();
            if (!rankUp) {
                // The panel never closes itself with nothing to open: the player goes on from here.
                engine::logError("GeneralMultiplayerStats: RanksDisplayController is not set; no rank-up");
                setActive(ContinueButton, true);
                co_return;
            }
            // The two parts add up to `end`, with any overshoot in the first: 900 stored and 190
            // earned give parts that sum to 1090. They are handed over before the panel is
            // activated.
            rankUp->Init(static_cast<float>(shown), static_cast<float>(end - shown));
            rankUp->object().setActive(true);
            object().setActive(false);
            co_return;
        }
        co_await engine::nextFrame();
    }
    setActive(ContinueButton, true);
}

void GeneralMultiplayerStats::WriteXpText(double xp, int target) {
    // Rounding down keeps 999.9 at 999, so the label does not show the target before the bar
    // reaches it.
    if (engine::Text* label = CurrentTotalXp.get()) RanksProfiles::WriteXpText(label->text, std::floor(xp), target);
}
