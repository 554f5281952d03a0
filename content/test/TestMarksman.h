#pragma once
// A stand-in for the player's gun in stage demos and tests: every `interval` seconds of game time
// it kills the living cover enemy nearest to it with a head shot.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class PlayerMovementController;

class TestMarksman : public engine::Behaviour {
    ENGINE_COMPONENT(TestMarksman, engine::Behaviour)

public:
    float interval = 2.0f;      // seconds of game time between two shots
    float damage = 1000.0f;     // dealt to the "Head" box
    int kills = 0;

    // Kills the nearest living cover enemy now; false when none is left.
    bool Shoot();

protected:
    void onEnable() override;

private:
    engine::Routine Aim();

    engine::RoutineHandle aiming;

    std::vector<PlayerMovementController*> found;  // reused by every shot
};
