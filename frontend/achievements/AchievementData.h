#pragma once
// One achievement: a stored whole-number counter and its stars, each reached at a target value
// and paid out in coins, diamonds and XP when the player claims it on the achievement screen.
// A star's claimed flag is stored under the counter key + "_STAR_" + its 0-based index (1 =
// claimed).
#include <string>
#include <vector>

#include "engine/data/assets.h"

struct StarInfo {
    int targetValue = 0;   // counter value that reaches the star
    int rewardCash = 0;    // diamonds paid on claim
    int rewardCoins = 0;
    int rewardXP = 0;
};
JSON_RECORD(StarInfo, targetValue, rewardCash, rewardCoins, rewardXP);

struct AchievementData {
    std::string achievementId;
    std::string achievementName;   // shown on the screen, the pop-up and in debug lines
    std::string description;
    std::string icon;              // a sprite name
    std::string trackingKey;       // the counter key
    std::vector<StarInfo> stars = std::vector<StarInfo>(3);

    // The stored counter; the rank counter answers the shown rank (stored index + 1).
    int GetProgress() const;
    bool IsStarReached(int starIndex) const;   // false outside the stars
    bool IsStarClaimed(int starIndex) const;   // its flag equals 1; false outside the stars
    int GetHighestClaimableStarIndex() const;  // reached and not claimed; -1 when none
    int GetClaimedStarCount() const;
    int GetNextUnclaimedStarIndex() const;     // -1 when every star is claimed
    // Target of the lowest unclaimed star, else of the last star; 0 without stars.
    int GetNextTarget() const;
    bool IsCompleted() const;                  // every star claimed
    // Pays a reached, unclaimed star and saves the store; returns its coins, or 0 when refused.
    int ClaimStar(int starIndex);

private:
    bool HasStar(int starIndex) const { return starIndex >= 0 && starIndex < static_cast<int>(stars.size()); }
    std::string ClaimedFlagKey(int starIndex) const;
};
JSON_RECORD(AchievementData, achievementId, achievementName, description, icon, trackingKey, stars);
ENGINE_ASSET(AchievementData, "AchievementData");
