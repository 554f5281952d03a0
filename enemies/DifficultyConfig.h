#pragma once
// The difficulty table: level ranges mapped to enemy multipliers and bonuses. Designer data.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/assets.h"

struct DifficultyConfig {
    struct DifficultyTier {
        int minLevel = 0;
        int maxLevel = 0;
        float healthMultiplier = 0.0f;
        float bossHealthMultiplier = 0.0f;
        float damageMultiplier = 0.0f;
        float bossDamageMultiplier = 0.0f;
        float errorMultiplier = 0.0f;
        float fireRateMultiplier = 0.0f;
        int npcCountBonus = 0;
        int burstBonus = 0;

        // Multipliers 1, bonuses 0: what an enemy gets when there is no table to read.
        static DifficultyTier Neutral();
    };

    // The first tier holding `level`, else the last; neutral for an empty table.
    DifficultyTier GetTierForLevel(int level) const;

    // A new configuration holds the six standard tiers.
    std::vector<DifficultyTier> tiers = DefaultTiers();
    static std::vector<DifficultyTier> DefaultTiers();
};
// A loaded table is rejected (one engine error naming the asset and its tiers) when a tier's range
// is reversed or a multiplier is not positive: a field left out of the file reads 0, and a tier
// without its health factor would make enemies of 0 hit points.
bool engineAssetLoaded(DifficultyConfig& config, std::string_view name, std::string& why);

JSON_RECORD(DifficultyConfig::DifficultyTier, minLevel, maxLevel, healthMultiplier, bossHealthMultiplier,
            damageMultiplier, bossDamageMultiplier, errorMultiplier, fireRateMultiplier, npcCountBonus, burstBonus);
JSON_RECORD(DifficultyConfig, tiers);
ENGINE_ASSET(DifficultyConfig, "DifficultyConfig");

using DifficultyTier = DifficultyConfig::DifficultyTier;
