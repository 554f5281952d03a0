/*
 * Supplies the default phase table and checks a loaded one before it is used. Reset fills an empty
 * list from StandardPhases, while engineAssetLoaded stops at the first bad value and reports it
 * through why.
 */
#include "modes/battleroyale/BRZonePhaseData.h"

namespace {

BRZoneConfig standardPhase(const char* name, float multiplier, float wait, float shrink, float damage, float tick) {
    BRZoneConfig phase;
    phase.phaseName = name;
    phase.radiusMultiplier = multiplier;
    phase.waitDuration = wait;
    phase.shrinkDuration = shrink;
    phase.damagePerTick = damage;
    phase.tickInterval = tick;
    return phase;
}

}  // namespace

// The multipliers compound: an initial radius of 500 becomes 300, then 165, and about 0.78 after
// the eighth phase. The centre shift is not set here and keeps the struct's default of 0.7.
std::vector<BRZoneConfig> BRZonePhaseData::StandardPhases() {
    return {
        standardPhase("Phase 1", 0.6f, 120, 90, 1, 2),    standardPhase("Phase 2", 0.55f, 90, 75, 2, 1.5f),
        standardPhase("Phase 3", 0.5f, 75, 60, 4, 1.5f),  standardPhase("Phase 4", 0.5f, 60, 50, 6, 1),
        standardPhase("Phase 5", 0.45f, 45, 45, 8, 1),    standardPhase("Phase 6", 0.4f, 30, 35, 12, 0.8f),
        standardPhase("Phase 7", 0.35f, 20, 25, 16, 0.5f), standardPhase("Phase 8", 0.3f, 10, 15, 20, 0.5f),
    };
}

void BRZonePhaseData::Reset() {
    if (phases.empty()) phases = StandardPhases();
}

bool engineAssetLoaded(BRZonePhaseData& data, std::string_view, std::string& why) {
    // The negated comparison also rejects NaN, which a plain test for < 0 would let through; the
    // checks below use the same form.
    if (!(data.initialZoneRadius >= 0.0f)) {
        why = "initialZoneRadius is negative";
        return false;
    }
    if (!(data.suddenDeathTickInterval > 0.0f)) {
        why = "suddenDeathTickInterval must be above 0";
        return false;
    }
    for (size_t i = 0; i < data.phases.size(); ++i) {
        const BRZoneConfig& p = data.phases[i];
        const std::string at = "phase " + std::to_string(i) + " (\"" + p.phaseName + "\"): ";
        if (!(p.waitDuration >= 0.0f) || !(p.shrinkDuration >= 0.0f)) why = at + "a duration is negative";
        else if (!(p.tickInterval > 0.0f)) why = at + "tickInterval must be above 0";
        else if (!(p.radiusMultiplier > 0.0f && p.radiusMultiplier <= 1.0f)) why = at + "radiusMultiplier must lie in (0, 1]";
        else if (!(p.maxCenterShift >= 0.0f && p.maxCenterShift <= 1.0f)) why = at + "maxCenterShift must lie in [0, 1]";
        // An empty why means that the phase passed, so the caller must hand in an empty string.
        if (!why.empty()) return false;
    }
    return true;
}
