/*
 * Serves a player standing in a trigger volume. Health is given straight from the trigger
 * callback, while for ammunition that callback only records the visitor, and the frame callback
 * does the refill on a button press.
 */
#include "missions/coverplayer/Restocker.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"

ENGINE_FIELDS(Restocker, TypeOfRestalk, Restalked)

void Restocker::onTriggerStay(engine::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    visitor = other.object();
    // Stamps the visit with the current step. Seen in step 7, he counts as inside until step 8
    // begins; if step 8 reports no contact, 8 no longer equals 7 and he is gone.
    visitorSeenAtStep = steps;
    if (TypeOfRestalk != TypeStock::Health) return;
    if (Health* health = other.object().find<Health>()) health->HealthGenerate();
}

// Before the step's contacts are reported.
void Restocker::onPhysicsStep() { ++steps; }

void Restocker::onFrame() {
    if (TypeOfRestalk != TypeStock::Bullet || !visitor || !visitor->activeInHierarchy()) return;
    // Gone when the latest physics step did not see him inside.
    if (visitorSeenAtStep != steps) return;
    if (!engine::Input::buttonPressed("Interact")) return;
    WeaponControl* hub = visitor->find<WeaponControl>();
    WeaponInfo* gun = hub && hub->CurrentGun ? hub->CurrentGun->find<WeaponInfo>() : nullptr;
    // A gun is only found through the hub, so past this line the hub is known to be set as well.
    if (!gun) return;
    gun->Restock();
    hub->PlaySound(Restalked, transform().position(), 1.0f);
}
