/*
 * Flips a model's rigid bodies between kinematic and dynamic. Waking, the Space key and the two
 * public methods all go through SetBodies, which fills the body list on its first call and reuses
 * it afterwards.
 */
#include "missions/RagdollController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

ENGINE_METHODS(RagdollController, EnableRagdoll, DebugRagdoll)
ENGINE_FIELDS(RagdollController, _rigidbodies)

// The model starts animated.
void RagdollController::onWake() { SetBodies(false); }

// A developer shortcut: the Space key drops the model into its ragdoll.
void RagdollController::onFrame() {
    if (engine::Input::keyPressed(engine::Key::Space)) EnableRagdoll();
}

void RagdollController::EnableRagdoll() { SetBodies(true); }

void RagdollController::DebugRagdoll() { EnableRagdoll(); }

void RagdollController::SetBodies(bool ragdoll) {
    // A flag, not an empty list, marks the search as done, so a model without bodies is searched
    // only once.
    if (!collected) {
        collected = true;
        std::vector<engine::RigidBody*> found;
        object().findAllInChildren(found, true);
        for (engine::RigidBody* body : found) _rigidbodies.emplace_back(body);
    }
    for (const engine::Ref<engine::RigidBody>& body : _rigidbodies) {
        if (!body) continue;
        body->setKinematic(!ragdoll);
        body->interpolate = ragdoll;
    }
}
