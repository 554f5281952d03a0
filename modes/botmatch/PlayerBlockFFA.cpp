#include "modes/botmatch/PlayerBlockFFA.h"

#include <algorithm>
#include <limits>

float PlayerBlockFFA::KDRatio() const {
    if (totalDeaths == 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(totalKills) / static_cast<float>(totalDeaths);
}

int PlayerBlockFFA::CompareTo(const PlayerBlockFFA& other) const {
    if (totalKills != other.totalKills) return totalKills > other.totalKills ? -1 : 1;
    const float mine = KDRatio(), theirs = other.KDRatio();
    if (mine == theirs) return 0;
    return mine > theirs ? -1 : 1;
}

void SortStandings(PlayerBlockList& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::shared_ptr<PlayerBlockFFA>& a, const std::shared_ptr<PlayerBlockFFA>& b) {
                         if (!a || !b) return a && !b;
                         return a->CompareTo(*b) < 0;
                     });
}
