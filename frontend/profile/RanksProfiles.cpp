/*
 * Reads the stored rank and answers questions about it from the rank table. The current rank is
 * first held within 0 to 49, then Row holds the index within the table, so a shorter table still
 * answers with its last row. Row gives null only for an empty table, which its callers turn into
 * empty text or 0.
 */
#include "frontend/profile/RanksProfiles.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementTracker.h"

namespace {
constexpr int topRank = 49;

// Built on the first call and kept, so frequent reads don't build the key again.
const std::string& rankKey() {
    static const std::string key = engine::enumName(RANKS_KEYS::PLAYER_RANK);
    return key;
}
}  // namespace

int RanksProfiles::GetCurrentRank() const {
    const int stored = engine::Prefs::getInt(rankKey(), 0);
    // Read every frame by XP bars: the line is built only when the log takes it.
    engine::logInfo([&] { return "Current rank" + rankKey() + " == " + std::to_string(stored); });
    return std::clamp(stored, 0, topRank);
}

const RankAssets* RanksProfiles::Row(int index) const {
    // Has to come before the clamp, whose upper bound would be -1 for an empty table.
    if (RankXpModels.empty()) {
        engine::logError("RanksProfiles has no rank table");
        return nullptr;
    }
    return &RankXpModels[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(RankXpModels.size()) - 1))];
}

std::string RanksProfiles::GetCurrentRankName() const {
    const RankAssets* row = Row(GetCurrentRank());
    return row ? row->GetRankName() : std::string();
}

int RanksProfiles::GetCurrentTargetXpToNextRank() const {
    const int rank = GetCurrentRank();
    engine::logInfo([&] { return "Currebt Randk ==" + std::to_string(rank); });
    const RankAssets* row = Row(rank);
    return row ? row->GetTargetXp() : 0;
}

float RanksProfiles::XpFraction(int xp, int target) {
    // Not capped at 1: 150 of 100 gives 1.5.
    return target > 0 ? static_cast<float>(xp) / static_cast<float>(target) : 1.0f;
}

void RanksProfiles::WriteXpText(std::string& text, double wholeXp, int target) {
    // The 12 characters held back below leave room for the slash and the longest int,
    // "-2147483648", which takes 11.
    char buffer[400];   // the longest double in fixed notation has 309 digits
    // + 0.0 turns a -0 into 0.
    auto written = std::to_chars(buffer, buffer + sizeof(buffer) - 12, wholeXp + 0.0, std::chars_format::fixed, 0);
    char* end = written.ec == std::errc() ? written.ptr : buffer;
    *end++ = '/';
    end = std::to_chars(end, buffer + sizeof(buffer), target).ptr;
    text.assign(buffer, end);
}

RankProfileInfo RanksProfiles::GetRankProfileInfo(int RankNo) const {
    const RankAssets* row = Row(RankNo);
    if (!row) return {};
    return {row->GetRankName(), row->GetWeaponIconSprite(), row->GetTargetXp()};
}

int RanksProfiles::GetTotalRanksLimit() const { return static_cast<int>(RankXpModels.size()); }

void RanksProfiles::NewRankAcquired() { AchievementTracker::TrackPlayerRank(1); }
