#pragma once
// The cover player's animator-state hub: the flags that the input hub, the cover system, the
// weapon hub and the gun write and read to drive the player's animator.
#include "engine/core/component.h"

class AnimStates : public engine::Behaviour {
    ENGINE_COMPONENT(AnimStates, engine::Behaviour)

public:
    bool allowFire = true;  // the player may fire (fire limiter, reload)
    bool RHS = false;       // the camera is on the right shoulder

    // Locomotion input
    float Speed = 0.0f;      // forward
    float Direction = 0.0f;  // sideways
    float Turn = 0.0f;       // look
    bool Sprint = false;
    bool ToggleRun = false;  // run mode: the input hub doubles the inputs

    // Actions
    bool Aiming = false, Firing = false, Fighting = false;
    bool Aggressive = false;  // combat stance: raised by fire and reload, dropped by sprint, melee and a timer

    // Body state
    bool Falling = false;
    bool Vaulting = false, Climbing = false, GetUp = false;
    bool InCover = false;   // written by the cover system
    bool Scoped = false;    // designer-set: the main camera sits at the gun's muzzle
    bool Taunting = false;
};
