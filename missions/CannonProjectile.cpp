/*
 * Works out a velocity once, at start, from the offset to the target and hands it to the rigid
 * body; without a body or a target it does nothing.
 */
#include "missions/CannonProjectile.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(CannonProjectile, launchAngle, launchVelocity, target, rb)

void CannonProjectile::onStart() {
    rb = find<engine::RigidBody>();
    if (!rb || !target) return;
    const engine::Vector3 d = target->position() - transform().position();
    const float g = std::fabs(engine::Physics::gravity().y);
    // Keeps the square root and the divisions by t valid: a height of 0 would make t zero.
    if (d.y <= 0.0f || g <= 0.0f) {
        engine::logError(object().path() + ": the cannon target is not above the shell; no launch");
        return;
    }
    const float t = std::sqrt(2.0f * d.y / g);
    // Normalising cancels the division by t, so the target's horizontal distance has no effect,
    // only its direction.
    const engine::Vector3 h = engine::Vector3{d.x / t, 0.0f, d.z / t}.normalized();
    engine::Vector3 v{h.x * launchVelocity, g * t, h.z * launchVelocity};
    v = engine::Quaternion::angleAxis(-launchAngle, transform().right()) * v;
    rb->setVelocity(v * launchVelocity);
}
