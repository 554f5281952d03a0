#pragma once
// A pooled arrow-like projectile from the player's pool: launched hidden for a moment, it tests
// ahead of itself every frame, sticks in what it strikes (kinematic, collectable as "Usable"),
// damages props and enemy bodies, drops out when what it stuck in is switched off, and goes back
// to its pool entry `waitDuration` seconds after the hit.
#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
class RigidBody;
}  // namespace engine
class AmmoPickup;
class FPSPlayer;

class ArrowObject : public engine::Behaviour {
    ENGINE_COMPONENT(ArrowObject, engine::Behaviour)

public:
    // The weapon calls it right after taking the arrow from the pool.
    void InitializeProjectile();
    // The arrow back under the pool and the holder of an earlier use destroyed at once.
    void DeleteEmptyObj();
    // What the forward test struck: stick, push, damage, impact effect.
    void HitTarget(const engine::Hit& hit);
    // Out of what it stuck in, under the pool where it is, falling and collectable.
    void Drop();
    // The late clean-up of a stuck arrow's holder; the arrow returns to the pool when it is still
    // under that holder.
    void ReleaseHolder();
    // A frame after its host was switched off: back to the pool unless it was reused meanwhile.
    void ReturnFromInactiveHost();

    float damage = 50.0f;
    float damageAdd = 20.0f;     // extra damage at a full draw
    float damageAddAmt = 0.0f;   // extra damage of this shot
    float force = 3.0f;          // impulse into a struck body
    float waitDuration = 30.0f;  // seconds from the hit to the return to the pool
    float hitCheckDist = 0.4f;
    float velFactor = 0.0f;      // the draw fraction
    float visibleDelay = 0.0f;   // the mesh stays hidden that long after launch
    int objectPoolIndex = 0;
    engine::Vector3 scale{1.0f, 1.0f, 1.0f};           // restored at each launch
    engine::Vector3 initialColSize{1.0f, 1.0f, 1.0f};  // the box size restored at each launch
    engine::LayerMask rayMask = engine::LayerMask::all();

    // State
    bool hit = false, falling = false;
    float hitTime = 0.0f, startTime = 0.0f;
    engine::Ref<engine::Collider> hitCol;
    engine::Ref<engine::SceneObject> emptyObject;  // the holder inside a struck rigid body
    engine::Hit arrowRayHit;
    engine::Ref<engine::RigidBody> myRigidbody;
    engine::Ref<engine::BoxCollider> myBoxCol;
    engine::Ref<engine::MeshRenderer> myMeshRenderer;
    engine::Ref<AmmoPickup> AmmoPickupComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;

protected:
    void onStart() override;
    void onFrame() override;
    void onDisable() override;

private:
    bool underPool() const;
    void moveUnderPool();
    void destroyHolder();
    void damageTarget(engine::SceneObject& target, engine::Vector3 point);
};
