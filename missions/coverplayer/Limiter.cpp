#include "missions/coverplayer/Limiter.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/GlobalVars.h"

ENGINE_FIELDS(Limiter, Turn, cross, AnimST, cam, Mcamera)
ENGINE_EXECUTION_ORDER(Limiter, -90)

namespace {
// The window of `Turn`, in degrees, inside which a player in cover may fire.
constexpr float fireWindowMin = -20.0f;
constexpr float fireWindowMax = 120.0f;
constexpr float limiterLookSpeed = 2.0f;
// Rotations closer than this (quaternion dot product) count as equal.
constexpr float sameRotationDot = 0.999999f;
}  // namespace

void Limiter::onStart() {
    AnimST = find<AnimStates>();
    if (const GlobalVars* vars = find<GlobalVars>()) {
        cam = vars->cam;
        Mcamera = vars->Mcamera;
    }
}

void Limiter::onFrame() {
    if (!AnimST || !Mcamera) return;
    // This frame's permission comes from the angle of the previous frame.
    AnimST->allowFire = !AnimST->InCover || (Turn > fireWindowMin && Turn < fireWindowMax);
    other.lookSpeed = limiterLookSpeed;

    const engine::Transform& camera = Mcamera->transform();
    const engine::Vector3 diagonal = camera.right() + camera.forward();
    const engine::Quaternion body = transform().rotation();
    // A degenerate camera has no diagonal: nothing to turn towards, so no angle either.
    if (diagonal.sqrMagnitude() < 1e-15f) {
        Turn = 0.0f;
        return;
    }
    engine::Quaternion yaw = engine::Quaternion::lookRotation(diagonal);
    yaw.x = 0.0f;
    yaw.z = 0.0f;
    // Only compared with the body's rotation, never applied.
    const engine::Quaternion blended =
        engine::Quaternion::lerp(body, yaw, engine::frameTime() * other.lookSpeed);
    if (engine::Quaternion::dot(blended, body) > sameRotationDot) {
        Turn = 0.0f;
        return;
    }
    const engine::Vector3 forward = transform().forward();
    Turn = engine::Vector3::angle(diagonal, forward);
    cross = engine::Vector3::cross(forward, diagonal);
    if (cross.y < 0.0f) Turn = -Turn;
}
