#include "enemies/DifficultyScaler.h"

#include "engine/core/methods.h"
#include "engine/core/reset.h"

ENGINE_METHODS(DifficultyScaler, RefreshTier)
ENGINE_FIELDS(DifficultyScaler, currentLevel, canScaleDiff)

engine::Ref<DifficultyScaler> DifficultyScaler::Instance;
ON_ENGINE_RESET([] { DifficultyScaler::Instance = nullptr; })

void DifficultyScaler::onWake() { Instance = self(); }

void DifficultyScaler::onEnable() { callLater("RefreshTier", 0.2f); }

void DifficultyScaler::RefreshTier() {
    if (currentLevel == 0) currentLevel = 1;
    // Without a table every level reads the neutral tier.
    cachedTier = config ? config->GetTierForLevel(currentLevel) : DifficultyTier::Neutral();
    cachedLevel = currentLevel;
}

DifficultyTier DifficultyScaler::GetCurrentTier() {
    if (cachedLevel != currentLevel) canScaleDiff = false;
    RefreshTier();
    return cachedTier;
}
