/*
 * Caches the tier of the current level, first shortly after enabling and again at each read.
 */
#include "enemies/DifficultyScaler.h"

#include "engine/core/methods.h"

ENGINE_METHODS(DifficultyScaler, RefreshTier)
ENGINE_FIELDS(DifficultyScaler, currentLevel, canScaleDiff)

void DifficultyScaler::onEnable() { callLater("RefreshTier", 0.2f); }

void DifficultyScaler::RefreshTier() {
    if (currentLevel == 0) currentLevel = 1;
    // Without a table every level reads the neutral tier.
    cachedTier = config ? config->GetTierForLevel(currentLevel) : DifficultyTier::Neutral();
    cachedLevel = currentLevel;
}

DifficultyTier DifficultyScaler::GetCurrentTier() {
    // Must precede RefreshTier, which overwrites cachedLevel. That starts at -1, so a first read
    // at level 1 clears the flag too.
    if (cachedLevel != currentLevel) canScaleDiff = false;
    RefreshTier();
    return cachedTier;
}
