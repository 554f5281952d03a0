/*
 * Turns a contact into one delayed blast. onCollisionEnter queues Explode by name, and hasExploded
 * lets the first call through and turns back later ones. Explode walks the colliders in the
 * sphere, traces each to its CharacterHealth through grenadeBlastOwner, deals damage and may
 * report a kill, then shakes the camera and destroys the grenade.
 */
#include "missions/coverplayer/GrenadeBlast.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "frontend/achievements/AchievementTracker.h"
#include "missions/CharacterHealth.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_METHODS(GrenadeBlast, Explode)
ENGINE_FIELDS(GrenadeBlast, blastRadius, delay, explosionEffect, hasExploded, damage)

namespace {

// Colliders of a character that a blast must not hurt (the character's own health still counts).
const bool grenadeBlastTagDefined = (engine::Tags::define("invincible"), true);

// The character a collider in the blast belongs to: its own, else one of its parents'.
CharacterHealth* grenadeBlastOwner(engine::SceneObject& object, bool& own) {
    // Tells the caller where the health was found: on the collider's own object the "invincible"
    // tag is ignored, on a parent's it counts.
    own = true;
    if (CharacterHealth* health = CharacterHealth::Get(object)) return health;
    own = false;
    for (engine::Transform* up = object.transform().parent(); up; up = up->parent())
        if (CharacterHealth* health = CharacterHealth::Get(up->object())) return health;
    return nullptr;
}

}  // namespace

void GrenadeBlast::onCollisionEnter(const engine::Collision& collision) {
    // A bouncing grenade queues a call per contact: with contacts at 0 s and 0.4 s and a delay of
    // 3, the blast comes at 3 s.
    callLater("Explode", delay);
    if (collision.object) engine::logInfo(collision.object->name());
}

void GrenadeBlast::Explode() {
    if (hasExploded) return;
    hasExploded = true;
    const engine::Vector3 centre = transform().position();
    if (explosionEffect) {
        explosionEffect->setActive(true);
        // Detached before the grenade is destroyed below; as a child, the effect would go with it.
        explosionEffect->transform().setParent(nullptr, true);
    }
    engine::Collider* inBlast[maxColliders];
    const int count = engine::Physics::collidersInSphere(centre, blastRadius, inBlast, maxColliders);
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& object = inBlast[i]->object();
        bool own = false;
        CharacterHealth* character = grenadeBlastOwner(object, own);
        if (!character) continue;
        if (own || !object.compareTag("invincible")) {
            engine::Hit at;
            at.point = inBlast[i]->bounds().center;
            character->Deal(damage, nullptr, at);
        }
        const GameEffectsController* director = GameEffectsController::instance.get();
        // Also reached when the tag spared the damage, so a character already at zero health can
        // still count as a grenade kill.
        if (character->Health <= 0 && director && director->playLastMagAnimation && character->ExternalTarget) {
            AchievementTracker::TrackGrenadeKill(1);
            character->onDieEvent.raise();
        }
    }
    if (InputControl* input = InputControl::instance.get(); input && input->Weap_Script) {
        input->Weap_Script->blastshake = true;
        input->Weap_Script->ShakeCameraOnFire(shakeIntensity, shakeTime);
    }
    engine::destroy(object());
}
