/*
 * Supplies the difficulty numbers for a level and checks a table when it is loaded. Lookup takes
 * the first tier that holds the level, so the order of the tiers matters where ranges overlap. The
 * load check gathers the faults of all tiers into one text and accepts the table only if that text
 * stays empty.
 */
#include "enemies/DifficultyConfig.h"

#include "engine/core/format.h"

// The bonuses keep the 0 of their member initialisers.
DifficultyConfig::DifficultyTier DifficultyConfig::DifficultyTier::Neutral() {
    DifficultyTier t;
    t.healthMultiplier = t.bossHealthMultiplier = t.damageMultiplier = t.bossDamageMultiplier = 1.0f;
    t.errorMultiplier = t.fireRateMultiplier = 1.0f;
    return t;
}

// Values follow the member order of DifficultyTier. The second row reads: levels 6 to 10, health
// 1.3, damage 1.2, fire rate 0.95, one extra NPC, no burst bonus.
std::vector<DifficultyConfig::DifficultyTier> DifficultyConfig::DefaultTiers() {
    return {
        {1, 5, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, 0, 0},     {6, 10, 1.3f, 1.0f, 1.2f, 1.0f, 0.1f, 0.95f, 1, 0},
        {11, 15, 1.6f, 1.0f, 1.4f, 1.0f, 0.1f, 0.9f, 2, 1},   {16, 20, 2.0f, 1.0f, 1.6f, 1.0f, 0.1f, 0.85f, 3, 1},
        {21, 25, 2.5f, 1.0f, 1.8f, 1.0f, 0.1f, 0.8f, 4, 2},   {26, 99, 3.0f, 1.0f, 2.0f, 1.0f, 0.1f, 0.75f, 5, 2},
    };
}

// With the standard tiers, level 7 gives the 6-10 tier, while 100 and -3 match none and get the
// last.
DifficultyConfig::DifficultyTier DifficultyConfig::GetTierForLevel(int level) const {
    if (tiers.empty()) return DifficultyTier::Neutral();
    for (const DifficultyTier& t : tiers)
        if (t.minLevel <= level && level <= t.maxLevel) return t;
    return tiers.back();
}

bool engineAssetLoaded(DifficultyConfig& config, std::string_view, std::string& why) {
    for (size_t i = 0; i < config.tiers.size(); ++i) {
        const DifficultyTier& t = config.tiers[i];
        std::string faults;
        auto fault = [&](const std::string& text) { faults += (faults.empty() ? "" : ", ") + text; };
        if (t.minLevel > t.maxLevel) fault("minLevel is above maxLevel");
        const std::pair<const char*, float> factors[] = {
            {"healthMultiplier", t.healthMultiplier},         {"bossHealthMultiplier", t.bossHealthMultiplier},
            {"damageMultiplier", t.damageMultiplier},         {"bossDamageMultiplier", t.bossDamageMultiplier},
            {"errorMultiplier", t.errorMultiplier},           {"fireRateMultiplier", t.fireRateMultiplier},
        };
        // Written as a negated comparison so that NaN is reported too.
        for (const auto& [field, value] : factors)
            if (!(value > 0.0f)) fault(std::string(field) + " " + engine::toText(value) + " is not positive");
        if (faults.empty()) continue;
        why += (why.empty() ? "" : "; ") + engine::format("tier {0} (levels {1}-{2}): {3}", static_cast<int>(i) + 1,
                                                           t.minLevel, t.maxLevel, faults);
    }
    return why.empty();
}
