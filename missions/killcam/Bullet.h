#pragma once
// The kill camera's bullet: flies straight at its hit point on game time, speeds up near it and,
// on arrival, deals the kill (or drops an enemy model into its ragdoll) and ends the sequence.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/math/vector3.h"

class Bullet : public engine::Behaviour {
    ENGINE_COMPONENT(Bullet, engine::Behaviour)

public:
    // The spinning visual.
    engine::Ref<engine::Transform> visualTransform;
    engine::Ref<engine::SceneObject> bulletFlare;
    // Decals shown on arrival.
    engine::Ref<engine::SceneObject> bloodProjector, wallBloodProjector;
    // The transform of the hit collider.
    engine::Ref<engine::Transform> hitTransform;
    // The arrival has been handled.
    bool isEnemyShot = false;
    float shootingForce = 0.0f;
    engine::Vector3 direction;
    engine::Vector3 hitPoint;
    std::shared_ptr<engine::EventList<>> onKillEvent;
    // The bullet stops moving.
    bool bulletReached = false;
    // Distance to the hit point at the end of the previous frame.
    float previousDistance = 0.0f;
    bool speedBoosted = false;

    // Aims at `hitPoint` at `shootingForce` units per game second. The kill event is kept only
    // when one is given.
    void Launch(float force, engine::Ref<engine::Transform> hit, engine::Vector3 point,
                std::shared_ptr<engine::EventList<>> killEvent);
    void DisableBulletFlare();
    float GetBulletSpeed() const { return shootingForce; }
    engine::Transform* GetHitEnemyTransform() const { return hitTransform.get(); }

protected:
    void onFrame() override;

private:
    void Arrive();
};
