#pragma once
// The first-person look on the main camera's parent (the look object). It adds the touch look
// input to a yaw `rotationX` and a pitch `rotationY` (up positive), each with a recoil offset the
// weapons add, and in first person turns the look object towards them with smoothing. At start it
// hands the selected level's colour look-up to the camera's filter and reads the stored
// sensitivity.
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "engine/math/quaternion.h"

class FPSPlayer;
class InputControlFPS;
struct MenueSelectionStats;
namespace engine {
class LookupTableFilter;
}

class SmoothMouseLook : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothMouseLook, engine::Behaviour)

public:
    // Reads the stored "Sensitvity" (2 when absent, kept within 0..5) into `sensitivity`.
    void UpdateSensitivty();
    // Has the colour filter build its table from the picture it was given at start.
    void ApplyFilter();
    // The angle's remainder after division by 360 (sign kept), clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

    // Settings
    float sensitivity = 4.0f;     // replaced at start by the stored value
    float sensitivityAmt = 4.0f;  // in force; the sights set it
    float minimumX = -360.0f, maximumX = 360.0f;
    float minimumY = -85.0f, maximumY = 85.0f;
    float smoothSpeed = 0.35f;
    bool invertVerticalLook = false;
    bool ignoreInput = false;  // the look is held: its pitch goes to 0 every frame

    // State
    float rotationX = 0.0f, rotationY = 0.0f;  // yaw and pitch without recoil
    float recoilX = 0.0f, recoilY = 0.0f;      // added by the weapons
    float inputY = 0.0f;                       // the pitch in force: rotationY + recoilY
    float horizontalDelta = 0.0f;              // this frame's yaw change, in (-180, 180]
    engine::Quaternion xQuaternion, yQuaternion;
    engine::Quaternion originalRotation;
    float playerMovedTime = 0.0f;  // the view jumped (teleport, view switch): no smoothing for 0.1 s
    bool dzAiming = false;         // dead-zone aiming: the look input does not turn the view
    bool thirdPerson = false;      // set by the camera: the look object is not turned here

    // Links
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<engine::SceneObject> playerObj;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::AssetRef<MenueSelectionStats> menueStats;   // the shared selection, set in the scene
    engine::Ref<engine::LookupTableFilter> cameraFilter;  // on the camera, set in the scene
    engine::Ref<engine::Transform> myTransform;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void setUpFilter();
};
