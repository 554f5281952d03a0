/*
 * Turns a hit on one collider into damage on a character. Waking caches the owner, enabling and
 * disabling enter and leave a registry keyed by scene object, and each hit looks the owner up
 * again through Target.
 */
#include "missions/BodyPartHealth.h"


#include "engine/core/methods.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "missions/EnabledRegistry.h"
#include "missions/CharacterHealth.h"

ENGINE_FIELDS(BodyPartHealth, IsExplodeable, IsHead, TargetOveride, DamageScale, _target)

namespace {
EnabledRegistry<BodyPartHealth> bodyPartRegistry;
}  // namespace

ON_ENGINE_RESET([] { bodyPartRegistry.clear(); })

BodyPartHealth* BodyPartHealth::Get(const engine::SceneObject& object) { return bodyPartRegistry.get(object); }

bool BodyPartHealth::Contains(const engine::SceneObject& object) { return Get(object) != nullptr; }

void BodyPartHealth::onWake() { _target = object().findInParents<CharacterHealth>(); }

void BodyPartHealth::onEnable() { bodyPartRegistry.enter(object(), *this); }

void BodyPartHealth::onDisable() { bodyPartRegistry.leave(object(), *this); }

CharacterHealth* BodyPartHealth::Target() const { return TargetOveride ? TargetOveride.get() : _target.get(); }

void BodyPartHealth::TakeDamage(float damage, engine::SceneObject* /*sender*/, const engine::Hit& /*hit*/) {
    CharacterHealth* target = Target();
    if (!target) return;
    // Must come before Deal: a killing hit shows its badge inside that call and reads this flag
    // there.
    target->isHeadshot = IsHead;
    // The null sender lets the hit kill; with a sender, Deal keeps health at 1 or more.
    target->Deal(damage * DamageScale, nullptr, engine::Hit{});
}
