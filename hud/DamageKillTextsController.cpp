/*
 * Spawns an unrotated copy of the damage-number template at the given position, or logs an error
 * and spawns nothing when no template is set.
 */
#include "hud/DamageKillTextsController.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

ENGINE_FIELDS(DamageKillTextsController, damageNumber)

void DamageKillTextsController::ShowKillText(const engine::Vector3& pos) {
    if (!damageNumber) {
        engine::logError("DamageKillTextsController: damageNumber is not set");
        return;
    }
    engine::create(*damageNumber, pos, engine::Quaternion::identity());
}
