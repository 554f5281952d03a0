#pragma once
// The states of a cover enemy's brain, and the animation states its driver names (the value
// names double as the animator's parameter names: "Reload", "MoveForward", "Died").
#include <cstdint>

#include "engine/core/enum_names.h"

enum class AIStates : std::uint8_t { Firing = 0, Reloading = 1, FiringIdle = 2, Died = 3 };
ENUM_NAMES(AIStates, Firing, Reloading, FiringIdle, Died)

enum class AnimationStates : std::uint8_t {
    Idle = 0,
    Crouching = 1,
    Cover = 2,
    Sprint = 3,
    Firing = 4,
    FiringIdle = 5,
    WalkForward = 6,
    Reload = 7,
    StrafeLeft = 8,
    StrafeRight = 9,
    MoveForward = 10,
    MoveBackward = 11,
    OnLocomotion = 12,
    Died = 13,
    LowCover = 14,
};
ENUM_NAMES(AnimationStates, Idle, Crouching, Cover, Sprint, Firing, FiringIdle, WalkForward, Reload, StrafeLeft,
           StrafeRight, MoveForward, MoveBackward, OnLocomotion, Died, LowCover)
