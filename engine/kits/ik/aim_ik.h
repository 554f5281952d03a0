#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;

// Turns a bone chain so that an aim transform's local axis points at a target. Runs after the
// animator's pass (late frame): each iteration turns each bone, root first, by the from-to
// rotation (aim axis → target) scaled by the bone's weight and the solver's weight.
class AimSolver : public Component {
    ENGINE_COMPONENT(AimSolver, Component)

public:
    struct Bone {
        Ref<Transform> transform;
        float weight = 1.0f;

        // A copied rig turns its own bones.
        template <class Remap>
        void remapRefs(Remap remap, void* context) {
            static_cast<RefBase&>(transform) = remap(transform, context);
        }
    };
    std::vector<Bone> bones;  // root first
    Ref<Transform> aimTransform;
    Vector3 axis = Vector3::forward();
    Vector3 target;
    bool hasTarget = false;
    float weight = 1.0f;
    int iterations = 4;

    // One full solve now (the late frame calls it).
    void solve();

protected:
    void onLateFrame() override;
};

// Turns the head (and optionally the spine first) towards a target, never more than the clamp
// angle away from the animated pose.
class LookAtSolver : public Component {
    ENGINE_COMPONENT(LookAtSolver, Component)

public:
    Ref<Transform> head;
    Ref<Transform> spine;      // optional
    float spineShare = 0.3f;   // of the turn taken by the spine when present
    Vector3 target;
    bool hasTarget = false;
    float weight = 1.0f;
    float clampDegrees = 90.0f;

    void solve();

protected:
    void onLateFrame() override;
};

// Feeds a solver's target from a followed object: the point follows smoothly, and the weight
// eases in while there is a target and out once it is lost.
class AimDriver : public Component {
    ENGINE_COMPONENT(AimDriver, Component)

public:
    Ref<AimSolver> solver;
    Ref<Transform> target;
    float weight = 1.0f;
    float followSpeed = 8.0f;  // per second

protected:
    void onFrame() override;

private:
    float current = 0.0f;
    bool placed = false;
};

class LookAtDriver : public Component {
    ENGINE_COMPONENT(LookAtDriver, Component)

public:
    Ref<LookAtSolver> solver;
    Ref<Transform> target;
    float weight = 1.0f;
    float followSpeed = 8.0f;

protected:
    void onFrame() override;

private:
    float current = 0.0f;
    bool placed = false;
};

// The share of the remaining distance a smooth follow covers in `dt` at `speed` per second.
float followFraction(float speed, float dt);

}  // namespace engine
