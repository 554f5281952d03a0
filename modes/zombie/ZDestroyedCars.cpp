/*
 * On enable, frees the wreck from its parent, pushes it at a random offset and schedules its
 * removal; without a rigid body only the push is skipped.
 */
#include "modes/zombie/ZDestroyedCars.h"

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(ZDestroyedCars, force)

void ZDestroyedCars::onEnable() {
    engine::Transform& t = transform();
    // Keeps the world position, which the push point below is measured from.
    t.setParent(nullptr, true);
    if (engine::RigidBody* body = find<engine::RigidBody>()) {
        // Whole metres from -20 to 19 along x, then along z.
        const float dx = static_cast<float>(engine::Random::range(-20, 20));
        const float dz = static_cast<float>(engine::Random::range(-20, 20));
        body->pushAt(engine::Vector3::up() * force, t.position() + engine::Vector3{dx, 0.0f, dz});
    }
    engine::destroy(object(), lifeTime);
}
