#pragma once
// The figure seated at a mounted gun: every frame it leans toward the side its target is on
// (the animation float "Strafing", the target's offset along the figure's right axis, in metres,
// growing with the distance) and, in the animator's IK pass, keeps both hands on the gun's
// handles. Without a target nothing is written.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class TurretGunner : public engine::Behaviour {
    ENGINE_COMPONENT(TurretGunner, engine::Behaviour)

public:
    // Scene links
    engine::Ref<engine::Transform> leftHandTransform;    // the gun's handles; none: that hand is left alone
    engine::Ref<engine::Transform> rightHandTransform;
    engine::Ref<engine::Transform> targetTransform;      // what the gun aims at
    engine::Ref<engine::Animator> animator;               // the figure's own, found at start

    // This frame's lean
    engine::Vector3 directionVector;   // from the figure (at the target's height) to the target
    float signedProjection = 0.0f;     // along the figure's right axis, not normalised
    float blendValue = 0.0f;           // kept within [-1, 1]

    // Kept as data; nothing reads them
    float blendingSpeed = 2.0f;
    float minIdleAngle = 5.0f;
    float time = 1.0f;

protected:
    void onStart() override;
    void onFrame() override;
    void onIkPass(int layer) override;

private:
    engine::AnimParam strafing = engine::Animator::param("Strafing");
};
