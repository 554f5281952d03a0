#pragma once
// The scene's difficulty service: the current level and the tier enemies read when they activate.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "enemies/DifficultyConfig.h"

class DifficultyScaler : public engine::Behaviour {
    ENGINE_COMPONENT(DifficultyScaler, engine::Behaviour)

public:
    static inline engine::Instance<DifficultyScaler> Instance{"Instance"};

    // The tier of `currentLevel`; a changed level clears `canScaleDiff`. Refreshed at every call.
    DifficultyTier GetCurrentTier();
    void RefreshTier();
    bool CanScaleDifficulty() const { return canScaleDiff; }

    engine::AssetRef<DifficultyConfig> config;
    int currentLevel = 1;
    bool canScaleDiff = true;
    // Neutral until the first refresh, so an enemy scaled before it keeps its authored numbers.
    DifficultyTier cachedTier = DifficultyTier::Neutral();
    int cachedLevel = -1;

protected:
    void onEnable() override;
};
