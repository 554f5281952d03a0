#pragma once
// What every cover mission scene gives its player: the bullet and sound pools of the player's and
// the enemies' shots, the hurt greying, the one medic kit and the death that fails the mission,
// and the follow camera with the mission finish's director and kill camera.
namespace engine {
class Camera;
class SceneObject;
}  // namespace engine
class CameraRig;
class Health;
class WeaponControl;

namespace cover_mission_kit {

// The enemies' bullets and the pooled sounds, in the pool manager below `services`.
void pools(engine::SceneObject& services);

// The player's hurt sound, the screen greying out from a third of the health down, the one medic
// kit of the mission with its hint below 40, and the death that fails the mission: the HUD's
// lose panel follows 4 s later, and the kit can no longer be used.
void hurtAndDeath(Health& health, engine::Camera* camera, engine::SceneObject* hud);

// The weapon hub's follow camera "PlayerFollowCam" on the main camera's holder, and the finish
// director's close-up and the kill camera for `camera`.
void finishCameras(engine::SceneObject& services, WeaponControl& weapons, engine::Camera& camera);

// The level's view: a PlayerSettingsss on its own object that gives `rig` the yaw limits
// `minYaw`..`maxYaw` and the pitch limits `minPitch`..`maxPitch` when the scene starts, and turns
// the rig to `yaw` 0.2 s later.
void startView(CameraRig& rig, float yaw, float minYaw, float maxYaw, float minPitch, float maxPitch);

}  // namespace cover_mission_kit
