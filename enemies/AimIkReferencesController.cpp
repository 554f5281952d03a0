/*
 * Lends aim targets by scanning IkReferences in order, skipping null or taken entries; each loan
 * clears IsAvailable and raises lends, so a borrower can recognise its own loan.
 */
#include "enemies/AimIkReferencesController.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

ENGINE_FIELDS(AimIkReferencesController, IkReferences)
ENGINE_FIELDS(AimIkRef, IsAvailable, lends)

engine::Ref<engine::SceneObject> AimIkReferencesController::GetIKReference() {
    for (const engine::Ref<AimIkRef>& entry : IkReferences)
        if (AimIkRef* ref = entry.get(); ref && ref->IsAvailable) {
            ref->IsAvailable = false;
            ++ref->lends;
            return ref->object();
        }
    return engine::SceneObject::create("IK-Target-Reference");
}
