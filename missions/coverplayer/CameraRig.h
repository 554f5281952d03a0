#pragma once
// The cover player's over-the-shoulder camera rig, on a scene object of its own (child 0 is the
// pivot, the main camera hangs below it). Each frame it turns the pivot by the look input within
// the level's pitch and yaw limits, pulls the camera's parent in front of walls between it and
// the pivot (easing back to the shoulder's offset otherwise), hides the followed player's meshes
// while the camera is too close to them, zooms the follow camera while the aim button is held and
// switches shoulders on the shoulder button; after every update it eases its own position (never
// its rotation) to the player. The look sensitivity is the stored "Sensitvity".
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
class Renderer;
class Transform;
class VirtualCamera;
}  // namespace engine

class CameraRig : public engine::Behaviour {
    ENGINE_COMPONENT(CameraRig, engine::Behaviour)

public:
    enum class Shoulder { Right = 0, Left = 1 };

    struct CameraSettings {
        // Local position of the camera's parent for each shoulder; z is the camera distance.
        engine::Vector3 camPositionOffsetLeft;
        engine::Vector3 camPositionOffsetRight;
        engine::Ref<engine::Camera> UICamera;                         // optional: mirrors the field of view
        engine::Ref<engine::VirtualCamera> playerFollowVirtualCamera;  // the follow camera; its lens zooms
        float mouseXSensitivity = 5.0f;
        float mouseYSensitivity = 5.0f;
        float minAngle = -30.0f, maxAngle = 70.0f;    // pitch limits, degrees
        float minAngleX = -30.0f, maxAngleX = 70.0f;  // yaw limits, degrees
        float rotationSpeed = 5.0f;
        float maxCheckDist = 0.1f;  // radius of the wall check
        float fieldOfView = 70.0f;
        float zoomFieldOfView = 37.0f;
        float zoomSpeed = 3.0f;
        float zoomCamrsShiftSpeed = 5.0f;  // follow speed when not aiming
        float hideMeshWhenDistance = 0.5f;
    };

    struct InputSettings {
        std::string verticalAxis = "Mouse X";    // drives the yaw
        std::string horizontalAxis = "Mouse Y";  // drives the pitch
        std::string aimButton = "Fire2";
        std::string switchShoulderButton = "Fire4";
    };

    struct MovementSettings {
        float movementLerpSpeed = 5.0f;  // follow speed
    };

    // Reads the stored "Sensitvity" (the settings' first value when absent) into both look
    // sensitivities and logs it.
    void UpdateSensitivity();
    // Left becomes Right and Right becomes Left.
    void SwitchShoulders();

    // Designer-set
    engine::Ref<engine::Transform> target;  // the followed player
    bool autoTargetPlayer = false;          // without a target, follow the object tagged "Player"
    engine::LayerMask wallLayers;           // what the wall check hits
    Shoulder shoulder = Shoulder::Right;
    CameraSettings cameraSettings;
    InputSettings input;
    MovementSettings movement;

    // State: yaw and pitch of the pivot in degrees (the level setups write the start view)
    float newX = 0.0f, newY = 0.0f;

    // Links, taken at start
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> pivot;

protected:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

private:
    void RotateCamera(float dt);
    void CheckWall(float dt);
    void CheckMeshRenderer();
    void Zoom(float dt);
    engine::Transform* CameraParent() const;

    std::vector<engine::Renderer*> renderers;  // refilled each frame
};
