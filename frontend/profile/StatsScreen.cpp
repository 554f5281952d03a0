/*
 * Fills the player's statistics screen each time it is enabled. A routine waits one frame, then
 * writes the lifetime figures, the sums over a few match records, the win rate and the rank with
 * its XP bar. The figures come from the stats profile, and the rank's name, badges and target from
 * the rank table. Without the profile nothing is written; without the rank table only the rank
 * part is left out.
 */
#include "frontend/profile/StatsScreen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"

ENGINE_FIELDS(StatsScreen, KillTxt_5Matches, KDTxt_5Matches, DeathsTxt_5Matches, VictoriesTxt_5Matches,
              LossesTxt_5Matches, MVpTxt_5Matches, WinRationTxt, KillTxt, KDTxt, DeathsTxt, VictoriesTxt, LossesTxt,
              MVpTxt, MainCurrentRankImg, CurrentRankImg, CurrentRankTxt, CurrentRankMainTxt, NextRankImg, NextRankTxt,
              CurrentRankIconNameTxt, CurrentTotalXp, FillBarXp, WinRateFillBar)

namespace {

// The recent figures cover the history's first records (the oldest), at most this many.
constexpr std::size_t recentMatches = 5;

// This helper and the two below pass over an unset reference, so a layout may leave out some of
// the fields.
void show(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

void showSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (image) image->sprite = sprite;
}

void fill(const engine::Ref<engine::Image>& image, float amount) {
    if (image) image->setFillAmount(amount);
}

// a ÷ b; a itself when b is 0 (so 0 ÷ 0 is 0).
double ratio(double a, double b) { return b == 0.0 ? a : a / b; }

}  // namespace

void StatsScreen::onEnable() { startRoutine(FillScreen()); }

engine::Routine StatsScreen::FillScreen() {
    // Both assets are fetched after this wait and used without another one, so no pointer to them
    // is held across a suspension.
    co_await engine::nextFrame();
    const PlayerStatsProfileInfo* profile = PlayerStatsProfile.get();
    if (!profile) {
        engine::logError("StatsScreen: PlayerStatsProfile is not set; the statistics are not shown");
        co_return;
    }
    ShowLifetime(*profile);
    ShowRecentMatches(*profile);
    ShowWinRate(*profile);
    if (const RanksProfiles* ranks = RankPrifiles.get()) ShowRank(*ranks, *profile);
    else engine::logError("StatsScreen: RankPrifiles is not set; the rank is not shown");
}

void StatsScreen::ShowLifetime(const PlayerStatsProfileInfo& profile) {
    show(KillTxt, engine::toText(profile.GetPlayerKills()));
    show(KDTxt, engine::toText(profile.GetPlayerKD(), "F2"));
    show(DeathsTxt, engine::toText(profile.GetPlayerDeaths()));
    show(VictoriesTxt, engine::toText(profile.GetPlayerVictories()));
    show(LossesTxt, engine::toText(profile.GetPlayerLosses()));
    show(MVpTxt, engine::toText(profile.GetPlayerMVP()));
}

void StatsScreen::ShowRecentMatches(const PlayerStatsProfileInfo& profile) {
    // Sums in 64 bits: no stored record can overflow them.
    std::int64_t kills = 0, deaths = 0, victories = 0, losses = 0, mvps = 0;
    const std::vector<PlayerStatsBlock>& history = profile.GetStatsRecord();
    // Stops at the shorter of the two limits: 3 records are all summed, of 8 the first 5. An empty
    // history leaves the sums at 0.
    for (std::size_t i = 0; i < history.size() && i < recentMatches; ++i) {
        kills += history[i].PlayerTotalKills;
        deaths += history[i].PlayerTotalDeaths;
        victories += history[i].PlayerVictories;
        losses += history[i].PlayerLosses;
        mvps += history[i].IsMVP ? 1 : 0;
    }
    show(KillTxt_5Matches, engine::toText(kills));
    // Divided as doubles to keep the fraction: 12 kills and 5 deaths show 2.40, and 12 kills
    // without a death show 12.00.
    show(KDTxt_5Matches, engine::toText(ratio(static_cast<double>(kills), static_cast<double>(deaths)), "F2"));
    show(DeathsTxt_5Matches, engine::toText(deaths));
    show(VictoriesTxt_5Matches, engine::toText(victories));
    show(LossesTxt_5Matches, engine::toText(losses));
    show(MVpTxt_5Matches, engine::toText(mvps));
}

void StatsScreen::ShowWinRate(const PlayerStatsProfileInfo& profile) {
    // Lifetime victories of the matches played (free-for-all victories included); none played
    // shows "0%" and an empty bar.
    const double played = profile.GetPlayedMatches();
    // Testing for matches played first avoids a division by zero, and the clamp keeps the text
    // within 100% and the bar within its length. With 3 victories in 4 matches the share is 0.75,
    // shown as "75%" and a bar three quarters full.
    const double share = played > 0.0 ? std::clamp(profile.GetPlayerVictories() / played, 0.0, 1.0) : 0.0;
    show(WinRationTxt, engine::toText(share * 100.0, "F0") + "%");
    fill(WinRateFillBar, static_cast<float>(share));
}

void StatsScreen::ShowRank(const RanksProfiles& ranks, const PlayerStatsProfileInfo& profile) {
    const int rank = ranks.GetCurrentRank();
    show(CurrentRankIconNameTxt, ranks.GetCurrentRankName());
    // Ranks are stored from 0 but shown from 1: a stored 12 shows as 13, with 14 as the next.
    show(CurrentRankTxt, engine::toText(rank + 1));
    show(CurrentRankMainTxt, engine::toText(rank + 1));
    show(NextRankTxt, engine::toText(rank + 2));
    const int xp = profile.GetPlayerXp();
    const int target = ranks.GetCurrentTargetXpToNextRank();
    show(CurrentTotalXp, engine::toText(xp) + "/" + engine::toText(target));
    const std::string current = ranks.GetRankProfileInfo(rank).rankSprite;
    showSprite(CurrentRankImg, current);
    showSprite(MainCurrentRankImg, current);
    // The index is held within the table, so on the last row the next badge is the same as the
    // current one.
    showSprite(NextRankImg, ranks.GetRankProfileInfo(rank + 1).rankSprite);
    // The bar measures total XP against the target, not the progress since the last rank: 250 of
    // 1000 fills a quarter.
    fill(FillBarXp, RanksProfiles::XpFraction(xp, target));
}
