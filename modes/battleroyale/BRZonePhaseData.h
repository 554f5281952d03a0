#pragma once
// The designers' table of the battle-royale safe zone: the initial circle, the phases in order
// (how long the next circle is shown, how long the shrink takes, how much the circle keeps, how
// far its centre may move, the damage rhythm outside) and what follows the last phase.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip_json.h"
#include "engine/data/assets.h"
#include "engine/data/json_math.h"
#include "engine/math/vector3.h"

// One phase of the zone.
struct BRZoneConfig {
    std::string phaseName = "Phase 1";
    float waitDuration = 120.0f;    // s the next circle is shown before the shrink starts
    float shrinkDuration = 60.0f;   // s the shrink takes
    float radiusMultiplier = 0.5f;  // next radius = current radius x this
    float maxCenterShift = 0.7f;    // share of (current radius - next radius) the centre may move
    float damagePerTick = 1.0f;     // to the player, per tick outside the current circle
    float tickInterval = 1.0f;      // s between ticks
    engine::AudioClip announcerClip;  // played when the phase begins
    std::string warningMessage = "Zone Shrinking!";
};

struct BRZonePhaseData {
    float initialZoneRadius = 500.0f;
    engine::Vector3 initialZoneCenter;
    bool enableSuddenDeath = true;
    float suddenDeathDamage = 25.0f;  // carried; sudden-death ticks deal the last phase's damage
    float suddenDeathTickInterval = 0.5f;
    std::vector<BRZoneConfig> phases;

    // The authoring tool's reset: an empty list becomes the eight standard phases; a list with
    // phases is kept as it is.
    void Reset();
    static std::vector<BRZoneConfig> StandardPhases();
};

// A loaded table is rejected (one engine error naming the asset and the phase) when a phase has a
// negative duration, a tick interval of 0 or less (a tick every frame), a radius multiplier
// outside (0, 1] or a centre shift outside [0, 1]: its next circle would not lie inside the
// current one.
bool engineAssetLoaded(BRZonePhaseData& data, std::string_view name, std::string& why);

JSON_RECORD(BRZoneConfig, phaseName, waitDuration, shrinkDuration, radiusMultiplier, maxCenterShift, damagePerTick,
            tickInterval, announcerClip, warningMessage);
JSON_RECORD(BRZonePhaseData, initialZoneRadius, initialZoneCenter, enableSuddenDeath, suddenDeathDamage,
            suddenDeathTickInterval, phases);
ENGINE_ASSET(BRZonePhaseData, "BRZonePhaseData");
