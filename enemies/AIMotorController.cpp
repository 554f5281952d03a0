#include "enemies/AIMotorController.h"

#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_METHODS(AIMotorController, CommandNPC)
ENGINE_FIELDS(AIMotorController, CharacterDamageComponent, factionNum, followOnUse, followPlayer, leadPlayer, vocalFx)

void AIMotorController::GoToPosition(engine::Vector3 point, bool run) {
    startPosition = point;
    orderedMove = run;
    cancelRotate = true;
}

void AIMotorController::CommandNPC() {
    const float now = engine::time();
    if (now - commandedTime > 0.5f) {
        orderedMove = cancelRotate = false;
        commandedTime = now;
    }
    // Toggle: a follower stays where it stands, anyone else follows.
    if (followPlayer) {
        startPosition = transform().position();
        followPlayer = false;
    } else {
        followPlayer = true;
    }
}
