/*
 * Holds one set of physics settings for the process in a function-local static, built with its
 * defaults on first use, and lets free functions read and change it. The layer matrix is stored as
 * one 32-bit mask per layer, and a reset assigns a newly built default object over the old one.
 */
#include "engine/physics/physics_settings.h"

#include <algorithm>
#include <iterator>

namespace engine::phys {
namespace {

struct Settings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::uint32_t layerMask[32];
    bool queriesHitTriggers = true;
    int solverIterations = 6;
    SleepThresholds sleep;
    Settings() { std::fill(std::begin(layerMask), std::end(layerMask), ~0u); }
};

Settings& settings() {
    static Settings s;
    return s;
}

bool validLayer(int l) { return l >= 0 && l < 32; }

}  // namespace

Vec3 gravity() { return settings().gravity; }
void setGravity(Vec3 g) { settings().gravity = g; }

// Writes both halves of the matrix so a lookup gives the same answer from either side: layers 3
// and 5 change bit 5 of m[3] and bit 3 of m[5]. A layer outside 0 to 31 leaves the matrix
// untouched.
void setLayersCollide(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) return;
    auto& m = settings().layerMask;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

bool layersCollide(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (settings().layerMask[a] >> b) & 1u;
}

std::uint32_t collisionMaskOf(int layer) { return validLayer(layer) ? settings().layerMask[layer] : 0u; }

bool queriesHitTriggers() { return settings().queriesHitTriggers; }
void setQueriesHitTriggers(bool on) { settings().queriesHitTriggers = on; }

int solverIterations() { return settings().solverIterations; }
// Zero and negative counts become 1.
void setSolverIterations(int n) { settings().solverIterations = std::max(1, n); }

SleepThresholds sleepThresholds() { return settings().sleep; }
void setSleepThresholds(SleepThresholds t) { settings().sleep = t; }

void resetSettings() { settings() = Settings{}; }

bool queryHitsTriggers(TriggerOption option) {
    switch (option) {
        case TriggerOption::Ignore: return false;
        case TriggerOption::Include: return true;
        case TriggerOption::Global: break;
    }
    return settings().queriesHitTriggers;
}

}  // namespace engine::phys
