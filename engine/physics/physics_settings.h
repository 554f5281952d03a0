#pragma once
// Physics settings shared by the whole run: they survive scene loads and are reset only by the
// engine's test reset.
#include <cstdint>

#include "engine/physics/physics_types.h"

namespace engine::phys {

struct SleepThresholds {
    float linear = 0.8f;   // m/s
    float angular = 1.0f;  // rad/s
};

Vec3 gravity();
void setGravity(Vec3 g);

// Symmetric 32 x 32 matrix of layer pairs that collide; all pairs collide by default.
// It suppresses contacts and trigger calls, not queries.
void setLayersCollide(int a, int b, bool collide);
bool layersCollide(int a, int b);
// Bit i set when layer i collides with `layer`.
std::uint32_t collisionMaskOf(int layer);

// Whether queries with the Global trigger option report trigger colliders.
bool queriesHitTriggers();
void setQueriesHitTriggers(bool on);

int solverIterations();
void setSolverIterations(int n);

SleepThresholds sleepThresholds();
void setSleepThresholds(SleepThresholds t);

// Back to the defaults: gravity (0, -9.81, 0), all layers collide, triggers hit, 6 iterations.
void resetSettings();

// True when a query with `option` reports trigger colliders.
bool queryHitsTriggers(TriggerOption option);

}  // namespace engine::phys
