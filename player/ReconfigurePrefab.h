#pragma once
// The player's camera set-up: two cameras (the main camera draws the world, a weapon camera draws
// the weapon, scaled up) or one camera (the main camera draws both, the weapon at its natural
// scale). The set-up `TwoCameraSetup` names is applied on the first frame and once each time the
// flag changes.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

class FPSPlayer;
class PlayerCameraControl;
class WeaponBehavior;

class ReconfigurePrefab : public engine::Behaviour {
    ENGINE_COMPONENT(ReconfigurePrefab, engine::Behaviour)

public:
    bool TwoCameraSetup = true;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;  // found at start on the main camera
    engine::Ref<engine::SceneObject> WeaponCamera;
    engine::Ref<engine::SceneObject> WeaponObj;
    float twoCamWeaponScale = 20.0f, oneCamWeaponScale = 1.0f;
    float twoCamNearPlane = 0.22f, oneCamNearPlane = 0.02f;
    float weaponCamNearPlane = 0.45f;
    bool shadeWeaponByRaycast = true;
    std::vector<engine::Ref<WeaponBehavior>> WeaponBehaviorComponents;
    // Layers the main camera draws in each set-up; a mask written while its set-up is in force
    // takes effect when that set-up is next applied.
    std::uint32_t mainTwoCamMask = 0xFFFFFFFFu, mainOneCamMask = 0xFFFFFFFFu;
    bool TwoCamState = false, OneCamState = false;  // which set-up was applied last

protected:
    void onStart() override;
    void onFrame() override;

private:
    void apply(bool twoCameras);
};
