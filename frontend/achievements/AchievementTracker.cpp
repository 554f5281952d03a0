/*
 * Adds amounts to stored counters and reports each change as an old and a new value. Every
 * addition goes through Increment, which stores, saves and logs before it asks the manager for
 * newly completed stars. Metre counts are first brought into the integer range.
 */
#include "frontend/achievements/AchievementTracker.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/data/prefs.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/profile/StoredInt.h"

int AchievementTracker::tempCount = 0;
ON_ENGINE_RESET([] { AchievementTracker::tempCount = 0; })

void AchievementTracker::Increment(std::string_view trackingKey, int amount) {
    // Read before the addition overwrites it, since the check needs both ends of the step.
    const int oldProgress = engine::Prefs::getInt(trackingKey, 0);
    const int newProgress = AddToStoredInt(trackingKey, amount);
    engine::Prefs::save();
    engine::logInfo(std::string(trackingKey) + "TrackedCurrent Count == " + std::to_string(newProgress));
    if (AchievementManager* manager = AchievementManager::Instance.get())
        manager->CheckForNewUnlocks(trackingKey, oldProgress, newProgress);
}

int AchievementTracker::GetProgress(std::string_view trackingKey) { return engine::Prefs::getInt(trackingKey, 0); }

void AchievementTracker::TrackCarMeters(float count) {
    // NaN would fail both range comparisons below and reach the cast, which is undefined for it.
    if (!std::isfinite(count)) {
        engine::logError("AchievementTracker: metres driven are not a number; nothing added");
        return;
    }
    if (count >= 2147483647.0f)
        tempCount = INT32_MAX;
    else if (count <= -2147483648.0f)
        tempCount = INT32_MIN;
    else
        tempCount = static_cast<int>(count);
    engine::logInfo("total Meters Driven==" + std::to_string(tempCount));
    Increment(CAR_DRIVEN_BR, tempCount);
}
