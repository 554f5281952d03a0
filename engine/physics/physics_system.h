#pragma once
// Private to the physics folder: the frame-loop side of physics. Owns the world, pushes written
// transforms into it, writes simulated poses back and delivers contact and trigger calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace engine {

class PhysicsSystem : public System {
public:
    static PhysicsSystem& instance();

    void physicsStep(float dt) override;
    void reset() override;

    phys::World& world();
    // Pushes transforms written since the last sync, layer changes and shape edits.
    void sync();

    // Component plumbing
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderDestroyed(Collider& c);
    void shapeChanged(Collider& c);
    void bodyEnabled(RigidBody& b);
    void bodyDisabled(RigidBody& b);
    void bodyDestroyed(RigidBody& b);
    void rebindColliders(SceneObject& root);
    Collider* colliderOf(phys::ColliderId id) const;
    RigidBody* bodyOf(phys::BodyId id) const;
    Hit toHit(const phys::RawHit& raw) const;

    std::vector<phys::RawHit> rawHits;
    std::vector<phys::ColliderId> rawIds;

private:
    PhysicsSystem();
    void applyPose(Collider& c);
    void writeBack();
    void dispatch();
    phys::ShapeDesc worldScaledShape(const Collider& c) const;

    std::unique_ptr<phys::World> world_;
    Transform::ConsumerId consumer_ = -1;
    std::vector<Transform*> changed_;
    std::vector<Collider*> colliders_;  // index = id - 1
    std::vector<RigidBody*> bodies_;    // index = id - 1
    std::vector<RigidBody*> writeOrder_;
    bool writeOrderDirty_ = false;
    std::vector<Collider*> shapeDirty_;
    std::vector<TerrainCollider*> terrains_;
    std::vector<Collider*> scratch_;
    struct Snapshot {
        std::uint32_t serialA, serialB;
        int layerA, layerB;
    };
    std::vector<Snapshot> snapshots_;
    std::vector<phys::PairEvent> events_;
};

}  // namespace engine
