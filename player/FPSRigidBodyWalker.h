#pragma once
// The first-person player's movement. So far the inputs and states the player core reads and sets;
// walking, jumping, crouching and swimming come with the full movement.
#include "engine/core/component.h"

class PlayerCharacter;

class FPSRigidBodyWalker : public engine::Behaviour {
    ENGINE_COMPONENT(FPSRigidBodyWalker, engine::Behaviour)

public:
    float inputX = 0.0f, inputY = 0.0f;
    bool cancelSprint = false;
    float moveSpeedMult = 1.0f;
    bool holdingBreath = false;  // under water
    bool drowning = false;
    bool proneMove = false;
    bool hideWeapon = false;
    bool holdingObject = false;
    bool canRun = false;
    float sprintStopTime = -10.0f;
    float playerHeightMod = 0.0f;
    engine::Ref<PlayerCharacter> PlayerCharacterComponent;  // the third-person body model
};
