/*
 * Turns bones so that a transform or a head points at a world-space point. Drivers run in the
 * frame step, easing a solver's target and weight towards a followed transform; solvers then apply
 * the turns in the late frame. A solver does nothing without a target or with a weight of zero or
 * less, so fading the weight out releases the bones.
 */
#include "engine/kits/ik/aim_ik.h"

#include <algorithm>
#include <cmath>

#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

ENGINE_FIELDS(engine::AimSolver, bones, aimTransform, axis, target, hasTarget, weight, iterations)
ENGINE_FIELDS(engine::LookAtSolver, head, spine, spineShare, target, hasTarget, weight, clampDegrees)
ENGINE_FIELDS(engine::AimDriver, solver, target, weight, followSpeed)
ENGINE_FIELDS(engine::LookAtDriver, solver, target, weight, followSpeed)

namespace engine {
namespace {

// Compared with squared lengths, so directions shorter than about 1e-4 count as degenerate.
constexpr float kDegenerate = 1e-8f;

// The part `share` (0..1) of the turn from `from` to `to`, at most `maxDegrees`; identity when
// either direction is degenerate.
Quaternion partialTurn(Vector3 from, Vector3 to, float share, float maxDegrees = 180.0f) {
    if (from.sqrMagnitude() < kDegenerate || to.sqrMagnitude() < kDegenerate || share <= 0.0f) return Quaternion::identity();
    const Quaternion full = Quaternion::fromToRotation(from, to);
    const float angle = Vector3::angle(from, to);
    // Also keeps the division by `angle` below away from zero.
    if (angle <= 1e-4f) return Quaternion::identity();
    // For a 90 degree turn with share 0.5 and a limit of 30, 45 is cut to 30, and the slerp goes a
    // third of the way.
    const float wanted = std::min(angle * std::min(share, 1.0f), maxDegrees);
    return Quaternion::slerpUnclamped(Quaternion::identity(), full, wanted / angle);
}

template <class Solver>
void drive(Solver& s, const Ref<Transform>& target, float weight, float speed, float& current, bool& placed) {
    const float f = followFraction(speed, frameTime());
    if (target) {
        const Vector3 point = target->position();
        // The first point is taken at once, since there is no earlier one to ease from; later
        // points are followed smoothly.
        s.target = placed ? Vector3::lerpUnclamped(s.target, point, f) : point;
        placed = true;
        s.hasTarget = true;
        current += (weight - current) * f;
    } else {
        current += (0.0f - current) * f;  // the solver keeps its last point while fading out
        // Easing approaches zero without reaching it, so a small weight ends the fade. Clearing
        // `placed` makes the next target snap into place while the weight grows from zero.
        if (current < 1e-3f) {
            current = 0.0f;
            s.hasTarget = false;
            placed = false;
        }
    }
    s.weight = current;
}

}  // namespace

float followFraction(float speed, float dt) {
    if (speed <= 0.0f) return 1.0f;
    // Exponential easing makes the result independent of frame length: two steps of 0.05 s leave
    // the same remainder as one of 0.1 s. At speed 5, 0.1 s covers about 0.39 of the gap.
    return 1.0f - std::exp(-speed * dt);
}

void AimSolver::solve() {
    if (!hasTarget || !aimTransform || weight <= 0.0f) return;
    const float w = std::min(weight, 1.0f);
    for (int i = 0; i < iterations; ++i)
        for (const Bone& b : bones) {
            if (!b.transform) continue;
            // Aim and direction are read again for each bone, because turning an earlier bone may
            // have moved the aim transform. Further iterations reduce what is left.
            const Vector3 from = aimTransform->rotation() * axis;
            const Vector3 to = target - aimTransform->position();
            const Quaternion turn = partialTurn(from, to, b.weight * w);
            // Multiplied on the left, the turn acts in world space; normalizing stops rounding
            // errors from building up.
            b.transform->setRotation((turn * b.transform->rotation()).normalized());
        }
}

void AimSolver::onLateFrame() { solve(); }

void LookAtSolver::solve() {
    if (!hasTarget || !head || weight <= 0.0f) return;
    const float w = std::min(weight, 1.0f);
    // One budget in degrees for spine and head together: with a clamp of 60, a spine turn of 25
    // leaves the head at most 35.
    float allowed = std::max(clampDegrees, 0.0f);
    if (spine) {
        const Vector3 from = head->rotation() * Vector3::forward();
        const Quaternion turn = partialTurn(from, target - head->position(), w * spineShare, allowed);
        float turned = 0.0f;
        Vector3 axisUnused;
        turn.toAngleAxis(turned, axisUnused);
        spine->setRotation((turn * spine->rotation()).normalized());
        allowed = std::max(0.0f, allowed - turned);
    }
    // Read again after the spine step, so a head carried by the spine turns through just the
    // remaining angle.
    const Vector3 from = head->rotation() * Vector3::forward();
    const Quaternion turn = partialTurn(from, target - head->position(), w, allowed);
    head->setRotation((turn * head->rotation()).normalized());
}

void LookAtSolver::onLateFrame() { solve(); }

void AimDriver::onFrame() {
    if (solver) drive(*solver, target, weight, followSpeed, current, placed);
}

void LookAtDriver::onFrame() {
    if (solver) drive(*solver, target, weight, followSpeed, current, placed);
}

}  // namespace engine
