#pragma once
// The mission finish of a cover scene: the slow-motion director's close-up, overlay and blur, and
// the bullet-time kill camera with its bullet, cameras, sounds and two camera tracks.
#include "engine/core/ref.h"

namespace engine {
class Camera;
class SceneObject;
class VirtualCamera;
}  // namespace engine
class GameEffectsController;

namespace cover_content {

// Gives `director` its overlay, the magazine close-up (two effects, the unscaled clip whose events
// play them, the close-up's camera "MagCam", priority 50) and the radial blur, and `mainCamera` a
// camera director and that blur. Returns MagCam.
engine::VirtualCamera* buildFinishDirector(GameEffectsController& director, engine::Camera& mainCamera);

// The kill camera: "KillCamRig" (inactive: the kill director's camera and "FlightCam", priority
// 20, following the bullet), "BulletLaunchController" (its sounds, the look-at camera, priority
// 40, and the blood effect), the inactive "KillBullet" and "BulletTime" with two track setups
// (dolly cameras of priority 30). `mainCamera` is switched off for the flight and on at arrival.
void buildKillCamera(engine::Camera& mainCamera, engine::VirtualCamera* magCam);

}  // namespace cover_content
