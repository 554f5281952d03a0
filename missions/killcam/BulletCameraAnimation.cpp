/*
 * Drives the camera that accompanies the bullet. onEnable picks a bullet material and a waypoint
 * group, then starts FollowPath, which glides along the path while LookAtBullet runs beside it and
 * keeps the view on the bullet. Both share curretNode. Setting stopFollowBullet ends the path and
 * detaches the camera's parent; InitiateFinalCameraMOtion does its own detaching and glide. The
 * glides use real time, so slow motion does not slow them.
 */
#include "missions/killcam/BulletCameraAnimation.h"

#include <algorithm>

#include "engine/core/datetime.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/renderer.h"
#include "missions/killcam/SlowMoBulletController.h"

ENGINE_FIELDS(BulletCameraAnimation, waypoints, animSpeedd, bullet, minStopDistance, stopFollowBullet, target,
              IstestingMode, groupToPlay, beforeHitFinalPosition, slowMoBulletController, bulletRenderer, curretNode)

namespace {
constexpr float bulletCameraGlideRate = 0.5f;   // share of the way a real second
constexpr float bulletCameraGlideStop = 0.1f;   // metres from the pre-hit place
}  // namespace

void BulletCameraAnimation::onEnable() {
    if (bulletRenderer && !bulletMaterials.empty())
        bulletRenderer->setMaterial(bulletMaterials[static_cast<size_t>(engine::Random::range(0, static_cast<int>(bulletMaterials.size())))]);
    if (animationGroups.empty()) return;
    const int count = static_cast<int>(animationGroups.size());
    // The clock's second serves as a cheap random choice: at second 37, four groups give 37 % 4 =
    // 1. Testing mode clamps the asked group into range instead.
    const int group = IstestingMode ? std::clamp(groupToPlay, 0, count - 1) : engine::Clock::now().second() % count;
    const waypointGroups& chosen = animationGroups[static_cast<size_t>(group)];
    if (chosen.cameraTransform)
        transform().setPositionAndRotation(chosen.cameraTransform->position(), chosen.cameraTransform->rotation());
    waypoints = chosen.waypointGroup;
    // A path still running from an earlier enable would pull the camera against the new one.
    stopRoutine(camAnimationRoutine);
    camAnimationRoutine = startRoutine(FollowPath());
}

// The camera's parent leaves its own parent, so the camera no longer moves with it.
void BulletCameraAnimation::DetachParent() {
    if (engine::Transform* parent = transform().parent()) parent->setParent(nullptr, true);
}

engine::Routine BulletCameraAnimation::LookAtBullet() {
    while (true) {
        if (!waypoints.empty()) curretNode = std::clamp(curretNode, 0, static_cast<int>(waypoints.size()) - 1);
        if (bullet) transform().lookAt(*bullet);
        co_await engine::nextFrame();
    }
}

// The path advances from its first waypoint to its second; only the controller's final-hit step
// moves it further.
engine::Routine BulletCameraAnimation::FollowPath() {
    startRoutine(LookAtBullet());
    while (!stopFollowBullet) {
        if (!waypoints.empty()) {
            const int node = std::clamp(curretNode, 0, static_cast<int>(waypoints.size()) - 1);
            if (const engine::Transform* to = waypoints[static_cast<size_t>(node)].get()) {
                // A share of the remaining way: at speed 1, a 0.02 s frame covers 2% of it. The
                // clamp keeps a long frame from overshooting.
                const float share = engine::clamp01(animSpeedd * engine::unscaledFrameTime());
                transform().setPosition(engine::Vector3::lerp(transform().position(), to->position(), share));
                // The glide only approaches its waypoint, so being near counts as reached. With a
                // single waypoint, the clamp above turns 1 back into 0.
                if ((transform().position() - to->position()).magnitude() < minStopDistance) curretNode = 1;
            }
        }
        co_await engine::nextFrame();
    }
    DetachParent();
    if (bullet) transform().lookAt(*bullet);
}

engine::Routine BulletCameraAnimation::InitiateFinalCameraMOtion() {
    DetachParent();
    // The gap shrinks by about half its size per second, so a glide from 1 m ends after roughly
    // 4.6 s. Losing the place ends it at once.
    while (beforeHitFinalPosition &&
           (transform().position() - beforeHitFinalPosition->position()).magnitude() >= bulletCameraGlideStop) {
        const float share = engine::clamp01(bulletCameraGlideRate * engine::unscaledFrameTime());
        transform().setPosition(engine::Vector3::lerp(transform().position(), beforeHitFinalPosition->position(), share));
        co_await engine::nextFrame();
    }
}
