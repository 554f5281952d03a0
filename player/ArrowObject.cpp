/*
 * Flies, sticks and recycles a pooled arrow. InitializeProjectile resets it for a launch, then
 * onFrame casts a ray ahead until HitTarget accepts a hit, fixes the arrow in place and passes the
 * damage on. From there `hit` stays true and the arrow returns to the pool by one of three ways:
 * the timer in onFrame, the late ReleaseHolder call, or ReturnFromInactiveHost when its host is
 * switched off. A holder object ties it to a struck rigid body, so the arrow has to leave the
 * holder before the holder is destroyed.
 */
#include "player/ArrowObject.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "player/AmmoPickup.h"
#include "player/AppleFall.h"
#include "player/BreakableObject.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/MineExplosion.h"
#include "player/PlayerCameraControl.h"
#include "player/WeaponEffects.h"
#include "player/ZirObjectPool.h"

// ReleaseHolder and ReturnFromInactiveHost are called by name through callLater, so renaming one
// means changing its string too.
ENGINE_METHODS(ArrowObject, InitializeProjectile, DeleteEmptyObj, Drop, ReleaseHolder, ReturnFromInactiveHost)
ENGINE_FIELDS(ArrowObject, damage, damageAdd, force, waitDuration, hitCheckDist, scale, initialColSize)

namespace {

// Distance kept from the pivot of an enemy body part it sticks in.
constexpr float partDepth = 0.15f;

// Without a main camera the origin is used as the place the damage came from.
engine::Vector3 cameraPosition() {
    const engine::Camera* main = engine::Camera::main();
    return main ? main->transform().position() : engine::Vector3{};
}

}  // namespace

// A missing player is logged but does not stop the arrow: later uses check for null, and damage is
// still dealt.
void ArrowObject::onStart() {
    const engine::Camera* main = engine::Camera::main();
    const PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
    if (control && control->playerObj) FPSPlayerComponent = control->playerObj->find<FPSPlayer>();
    if (!FPSPlayerComponent)
        engine::logError(object().path() + ": the arrow found no player through the main camera; its hits show no "
                                           "impact and refresh no hit time");
}

// False when there is no pool, so such an arrow never counts as returned.
bool ArrowObject::underPool() const {
    const engine::Transform* pool = ZirObjectPool::PoolTransform();
    return pool && transform().parent() == pool;
}

void ArrowObject::moveUnderPool() {
    if (engine::Transform* pool = ZirObjectPool::PoolTransform()) transform().setParent(pool, true);
}

// Destroying the holder takes its children with it, so an arrow still under it must be moved out
// first.
void ArrowObject::destroyHolder() {
    if (engine::SceneObject* holder = emptyObject.get()) engine::destroyNow(*holder);
    emptyObject = {};
}

void ArrowObject::InitializeProjectile() {
    // With the default wait, a hit at 0 s leaves a call due at 31 s. An arrow returned at 30 s and
    // shot again could be pulled out of its new target by that old call.
    cancelCalls("ReleaseHolder");  // the holder of an earlier use goes below
    hit = falling = false;
    AmmoPickupComponent = object().find<AmmoPickup>();
    if (AmmoPickup* pickup = AmmoPickupComponent.get()) pickup->setEnabled(false);
    myRigidbody = object().find<engine::RigidBody>();
    myBoxCol = object().find<engine::BoxCollider>();
    myMeshRenderer = object().find<engine::MeshRenderer>();
    if (!myMeshRenderer) myMeshRenderer = object().findInChildren<engine::MeshRenderer>(true);
    if (engine::MeshRenderer* mesh = myMeshRenderer.get()) mesh->setEnabled(false);
    // Undoes the widening that HitTarget applies, which would otherwise carry over to the next
    // shot.
    if (engine::BoxCollider* box = myBoxCol.get()) box->setSize(initialColSize);
    startTime = engine::time();
    if (engine::RigidBody* body = myRigidbody.get()) {
        body->setKinematic(false);
        body->interpolate = true;
    }
    // A trigger does not collide, so in flight the forward ray alone finds what the arrow strikes.
    if (engine::BoxCollider* box = myBoxCol.get()) box->setTrigger(true);
    object().setTag("Untagged");
    moveUnderPool();
    // Set after the change of parent, because the local scale is relative to the new parent.
    transform().setLocalScale(scale);
    if (emptyObject) DeleteEmptyObj();
}

void ArrowObject::DeleteEmptyObj() {
    moveUnderPool();
    destroyHolder();
}

void ArrowObject::onFrame() {
    const float now = engine::time();
    if (engine::MeshRenderer* mesh = myMeshRenderer.get(); mesh && !mesh->enabled() && now > startTime + visibleDelay)
        mesh->setEnabled(true);
    if (!hit) {
        // The reach grows with the draw fraction, as a faster arrow covers more ground per frame:
        // 0.4 m at 0, 1.0 m at 0.5 and 1.6 m at 1.
        const float length = hitCheckDist * (1.0f + 3.0f * velFactor);
        const engine::QueryOptions options{rayMask, engine::TriggerOption::Ignore};
        if (engine::Physics::castRay(transform().position(), transform().forward(), arrowRayHit, length, options))
            HitTarget(arrowRayHit);
        // `hit` is tested again because HitTarget may just have set it; a stuck arrow must keep
        // its rotation. Below 0.01 the velocity gives no usable direction.
        if (engine::RigidBody* body = myRigidbody.get(); !hit && body && !falling) {
            const engine::Vector3 velocity = body->velocity();
            if (velocity.magnitude() > 0.01f) transform().setRotation(engine::Quaternion::lookRotation(velocity));
        }
        return;
    }
    // The wait runs from the hit and goes on after a Drop, since Drop leaves `hit` and `hitTime`
    // alone.
    if (now > hitTime + waitDuration) {
        moveUnderPool();
        destroyHolder();
        if (ZirObjectPool* pool = ZirObjectPool::instance.get()) pool->RecyclePooledObj(objectPoolIndex, object());
        return;
    }
    // What it stuck in was switched off (a dead enemy's body part): it drops out.
    if (!falling && (!hitCol || !hitCol->isActiveAndEnabled())) Drop();
}

// A rejected hit (no collider, the player's own capsule, another arrow) leaves `hit` false, so the
// arrow flies on and tests again next frame.
void ArrowObject::HitTarget(const engine::Hit& struck) {
    engine::Collider* col = struck.collider.get();
    if (!col || hit) return;
    const FPSPlayer* player = FPSPlayerComponent.get();
    const FPSRigidBodyWalker* walker = player ? player->FPSWalkerComponent.get() : nullptr;
    if (walker && walker->capsule && walker->capsule.get() == col) return;
    engine::SceneObject& target = col->object();
    if (target.find<ArrowObject>()) return;  // arrows do not stick in arrows
    hitCol = *col;
    if (engine::RigidBody* body = myRigidbody.get()) {
        body->setKinematic(true);
        body->interpolate = false;
    }
    object().setTag("Usable");
    if (engine::BoxCollider* box = myBoxCol.get())
        box->setSize({initialColSize.x * 2.0f, initialColSize.y * 2.0f, initialColSize.z});
    if (AmmoPickup* pickup = AmmoPickupComponent.get()) pickup->setEnabled(true);
    transform().setPosition(struck.point);
    // The body may sit on the struck object or on its direct parent; higher ancestors are not
    // searched. Without one the arrow gets no holder and stays where it struck.
    engine::RigidBody* struckBody = target.find<engine::RigidBody>();
    if (!struckBody)
        if (engine::SceneObject* parent = target.transform().parentObject()) struckBody = parent->find<engine::RigidBody>();
    if (struckBody) {
        struckBody->push(transform().forward() * force, engine::ForceKind::Impulse);
        destroyHolder();
        // The holder is a child of the struck object and the arrow a child of the holder, so the
        // arrow moves along with the body.
        emptyObject = engine::SceneObject::create("ArrowHolder", target);
        emptyObject->transform().setPositionAndRotation(struck.point, col->transform().rotation());
        transform().setParent(&emptyObject->transform(), true);
        // One second after the normal return in onFrame, 31 s with the default wait. If that
        // return took place, the holder is gone and the call does nothing.
        callLater("ReleaseHolder", waitDuration + 1.0f);
    }
    damageTarget(target, struck.point);
    if (player && player->WeaponEffectsComponent)
        player->WeaponEffectsComponent->ImpactEffects(*col, struck.point, false, true, struck.normal);
    hitTime = engine::time();
    hit = true;
}

void ArrowObject::damageTarget(engine::SceneObject& target, engine::Vector3 point) {
    const float amount = damage + damageAddAmt;
    FPSPlayer* player = FPSPlayerComponent.get();
    // Called only where a damageable component was found, so hits on plain scenery do not refresh
    // the hit time.
    auto refreshHitTime = [player] {
        if (player) player->UpdateHitTime();
    };
    switch (target.layer()) {
        case 13: {
            const engine::Ref<engine::Transform> attacker = transform();  // the arrow itself
            const engine::Vector3 along = transform().forward();
            const engine::Vector3 from = cameraPosition();
            AIDamageComponent* health = target.find<AIDamageComponent>();
            const AIMotorController* motor = target.find<AIMotorController>();
            // A disabled motor means no damage and no refreshed hit time, yet the arrow is still
            // placed in the body below.
            if (health && motor && motor->isActiveAndEnabled()) {
                health->ApplyDamage(amount, along, from, attacker, true, false, {}, 0.0f, HitBodyType::Body, false, 0);
                refreshHitTime();
            }
            if (LocationDamage* part = target.find<LocationDamage>();
                part && part->AIComponent && part->AIComponent->isActiveAndEnabled()) {
                part->ApplyDamage(amount, along, from, attacker, true, false, false, 0);
                refreshHitTime();
            }
            const engine::Vector3 pivot = target.transform().position();
            const engine::Vector3 towardsHit = point - pivot;
            // The arrow is set 0.15 m from the part's pivot towards the hit: a hit 0.3 m out is
            // drawn in to 0.15 m. A hit on the pivot itself has no direction to normalize, so the
            // pivot is used.
            transform().setPosition(towardsHit.magnitude() < 1e-5f ? pivot
                                                                    : pivot + towardsHit.normalized() * partDepth);
            break;
        }
        case 1:
            if (BreakableObject* breakable = target.find<BreakableObject>()) {
                breakable->ApplyDamage(amount);
                refreshHitTime();
            }
            break;
        case 0:
            // Only the first matching component takes the damage; with none of them the inner
            // break skips the refresh.
            if (AppleFall* apple = target.find<AppleFall>())
                apple->ApplyDamage(amount);
            else if (BreakableObject* breakable = target.find<BreakableObject>())
                breakable->ApplyDamage(amount);
            else if (ExplosiveObject* explosive = target.find<ExplosiveObject>())
                explosive->ApplyDamage(amount);
            else if (MineExplosion* mine = target.find<MineExplosion>())
                mine->ApplyDamage(amount);
            else
                break;
            refreshHitTime();
            break;
        default: break;
    }
}

// `falling` keeps onFrame from dropping the arrow again each frame. The box becomes solid so that
// the arrow can land, and the lookups cover a call before InitializeProjectile.
void ArrowObject::Drop() {
    moveUnderPool();
    destroyHolder();
    if (engine::RigidBody* body = myRigidbody ? myRigidbody.get() : object().find<engine::RigidBody>()) {
        body->setKinematic(false);
        body->interpolate = true;
    }
    if (engine::BoxCollider* box = myBoxCol ? myBoxCol.get() : object().find<engine::BoxCollider>())
        box->setTrigger(false);
    object().setTag("Usable");
    falling = true;
}

void ArrowObject::ReleaseHolder() {
    engine::SceneObject* holder = emptyObject.get();
    if (!holder) return;
    // An arrow that is no longer under this holder has already left it, so only the holder is
    // removed and the arrow is not recycled twice.
    if (transform().parent() == &holder->transform()) {
        moveUnderPool();
        if (ZirObjectPool* pool = ZirObjectPool::instance.get()) pool->RecyclePooledObj(objectPoolIndex, object());
    }
    destroyHolder();
}

void ArrowObject::onDisable() {
    // Nothing to rescue when the arrow has not struck, when the scene is unloading, or when it was
    // switched off under the pool as part of its return.
    if (!hit || engine::Scenes::isUnloading() || underPool()) return;
    callLater("ReturnFromInactiveHost", 0.0f);
}

void ArrowObject::ReturnFromInactiveHost() {
    // The state is checked again because the arrow may have been launched anew, switched on with
    // its host or returned since the call was queued.
    if (!hit || object().activeInHierarchy() || underPool()) return;
    moveUnderPool();
    if (ZirObjectPool* pool = ZirObjectPool::instance.get()) pool->RecyclePooledObj(objectPoolIndex, object());
    destroyHolder();
}
