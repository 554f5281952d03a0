#pragma once
// The registry entries of the impact pool. Callers pass the value as a plain index; entries past
// SpitterLauncher are designer-added special kill effects.
#include "engine/core/enum_names.h"

enum class ImpactObjects {
    SpawnBullet = 0,
    Dirt = 1,
    Metal = 2,
    Wood = 3,
    Stone = 4,
    Flesh = 5,
    BulletTracers = 6,
    MuzzleFlash = 7,
    AudioSources = 8,
    LargeMetalImpact = 9,
    EnemyBullet = 10,
    Laucher = 11,
    Drumsdestroy = 12,
    RobotBullet = 13,
    SpitterLauncher = 14,
};
ENUM_NAMES(ImpactObjects, SpawnBullet, Dirt, Metal, Wood, Stone, Flesh, BulletTracers, MuzzleFlash, AudioSources,
           LargeMetalImpact, EnemyBullet, Laucher, Drumsdestroy, RobotBullet, SpitterLauncher)
