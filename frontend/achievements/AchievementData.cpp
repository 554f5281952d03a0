/*
 * Works out the state of an achievement's stars from the preference store and pays out claims.
 * Nothing is cached: each query reads the counter and the claimed flags again, and the summary
 * queries are built from IsStarReached() and IsStarClaimed(). ClaimStar() is the one method here
 * that writes; it sets the flag, adds the rewards, saves and logs.
 */
#include "frontend/achievements/AchievementData.h"

#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/profile/Currency.h"
#include "frontend/profile/StoredInt.h"

namespace {

// The menu's top bar follows every credit while the menu is there.
void refreshTopBar() {
    if (MainMenueController* menu = MainMenueController::instance.get()) menu->UpdateGameEconomy();
}

}  // namespace

int AchievementData::GetProgress() const {
    const int stored = engine::Prefs::getInt(trackingKey, 0);
    if (trackingKey != AchievementTracker::PLAYER_RANK) return stored;
    engine::logInfo(trackingKey + "===" + std::to_string(stored));
    // A stored rank index of 4 answers 5. The saturated sum keeps INT32_MAX from wrapping to a
    // negative rank.
    return SaturatedSum(stored, 1);
}

bool AchievementData::IsStarReached(int starIndex) const {
    // HasStar() comes first because it guards the index into the vector.
    return HasStar(starIndex) && GetProgress() >= stars[static_cast<size_t>(starIndex)].targetValue;
}

std::string AchievementData::ClaimedFlagKey(int starIndex) const {
    return trackingKey + "_STAR_" + std::to_string(starIndex);
}

bool AchievementData::IsStarClaimed(int starIndex) const {
    return HasStar(starIndex) && engine::Prefs::getInt(ClaimedFlagKey(starIndex), 0) == 1;
}

int AchievementData::GetHighestClaimableStarIndex() const {
    // Searches from the top, so with two stars waiting the higher one is found. Stars can be
    // claimed out of order, so a claimed star does not end the search.
    for (int i = static_cast<int>(stars.size()) - 1; i >= 0; --i)
        if (IsStarReached(i) && !IsStarClaimed(i)) return i;
    return -1;
}

int AchievementData::GetClaimedStarCount() const {
    int claimed = 0;
    for (int i = 0; i < static_cast<int>(stars.size()); ++i) claimed += IsStarClaimed(i) ? 1 : 0;
    return claimed;
}

int AchievementData::GetNextUnclaimedStarIndex() const {
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (!IsStarClaimed(i)) return i;
    return -1;
}

int AchievementData::GetNextTarget() const {
    if (stars.empty()) return 0;
    const int next = GetNextUnclaimedStarIndex();
    return (next >= 0 ? stars[static_cast<size_t>(next)] : stars.back()).targetValue;
}

// Also true for an achievement without stars, as the search then finds nothing unclaimed.
bool AchievementData::IsCompleted() const { return GetNextUnclaimedStarIndex() < 0; }

int AchievementData::ClaimStar(int starIndex) {
    if (!HasStar(starIndex) || IsStarClaimed(starIndex) || !IsStarReached(starIndex)) return 0;
    const StarInfo& star = stars[static_cast<size_t>(starIndex)];
    engine::Prefs::setInt(ClaimedFlagKey(starIndex), 1);
    if (star.rewardCoins > 0) {
        AddToStoredInt(engine::enumName(Currency::Coins), star.rewardCoins);
        refreshTopBar();
    }
    if (star.rewardCash > 0) {
        AddToStoredInt(engine::enumName(Currency::Diamonds), star.rewardCash);
        refreshTopBar();
    }
    if (star.rewardXP > 0) AddToStoredInt("XP", star.rewardXP);
    // One save after the flag and all the credits, so they are written out together.
    engine::Prefs::save();
    engine::logInfo(engine::format("[Achievement] Claimed '{0}' Star {1} | +{2} Coins, +{3} Cash, +{4} XP",
                                   achievementName, starIndex + 1, star.rewardCoins, star.rewardCash, star.rewardXP));
    // A star that pays no coins also returns 0, so a caller can't tell that claim from a refusal
    // by the result alone.
    return star.rewardCoins;
}
