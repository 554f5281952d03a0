#include "frontend/profile/RankedRewardItemsBlock.h"

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/StoredInt.h"

std::string RankedRewardItemsBlock::DisplayedKey() const { return "RankedItemsDisplay" + std::to_string(RankNo); }

// Only a stored whole number 1 counts; a text or a float under the key reads as not shown.
bool RankedRewardItemsBlock::HasItemsDisplayedAlready() const { return StoredInt(DisplayedKey()) == 1; }

void RankedRewardItemsBlock::SetItemsDisplayedAlready() const { engine::Prefs::setInt(DisplayedKey(), 1); }

bool RankedRewardItemsBlock::HasItemsReadyToDisplay() const {
    if (HasItemsDisplayedAlready()) return false;
    const RanksProfiles* ranks = PlayerRankProfile.get();
    if (!ranks) {
        engine::logError([&] { return "RankedRewardItemsBlock " + std::to_string(RankNo) + ": PlayerRankProfile is not set"; });
        return false;
    }
    return ranks->GetCurrentRank() == RankNo;
}
