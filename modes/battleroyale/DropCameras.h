#pragma once
// The drop-in's cameras and sky labels: SmoothRotateAroundTarget orbits the falling character on
// the look axes, FollowCam and PlayerFollowScript are two small follow cameras, RegionTagFader
// fades the floating region names out as the player nears the ground, and layercullingsystem
// gives a camera per-layer draw distances.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
class Text3D;
class Transform;
}  // namespace engine

class SmoothRotateAroundTarget : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothRotateAroundTarget, engine::Behaviour)

public:
    engine::Ref<engine::Transform> target;
    float rotationSpeed = 5.0f;
    float distance = 5.0f;
    float smoothTime = 0.2f;             // s
    float InitialHeight = 3.0f;          // starting pitch, degrees
    float DistanceSmoothSpeed = 20.0f;
    engine::Vector2 currentRotation;     // yaw offset (x) and pitch (y), degrees
    engine::Vector2 rotationVelocity;

protected:
    void onWake() override;
    void onFrame() override;
};

class FollowCam : public engine::Behaviour {
    ENGINE_COMPONENT(FollowCam, engine::Behaviour)

public:
    engine::Ref<engine::Transform> target;
    float followDistance = 10.0f;
    float followHeight = 5.0f;
    float followSpeed = 5.0f;

protected:
    void onLateFrame() override;
};

class PlayerFollowScript : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerFollowScript, engine::Behaviour)

public:
    engine::Ref<engine::Transform> followTransform;
    engine::Vector3 offset;
    float timeCount = 2.0f;  // turn rate of the rotation's interpolation

protected:
    void onStart() override;
    void onFrame() override;
};

class RegionTagFader : public engine::Behaviour {
    ENGINE_COMPONENT(RegionTagFader, engine::Behaviour)

public:
    engine::Ref<engine::Transform> player;
    float fadeStartDistance = 50.0f;
    float fadeThresholdDistance = 5.0f;
    std::vector<engine::Ref<engine::Text3D>> textMesh;
    float fadeAmount = 1.0f;
    engine::LayerMask GroundDetectionLayer = engine::LayerMask::all();
    float distance = 0.0f;  // player to the ground below, last measured

protected:
    void onStart() override;
    void onFrame() override;

private:
    void SetAlpha(float alpha);
};

class layercullingsystem : public engine::Behaviour {
    ENGINE_COMPONENT(layercullingsystem, engine::Behaviour)

public:
    // Takes the camera and applies the distances at once.
    void SetCamera(engine::Ref<engine::Camera> Cam);

    bool useUpdate = true;
    std::array<float, 32> distances{};  // one per layer; 0 = the camera's far plane
    engine::Ref<engine::Camera> mainCamera;

protected:
    void onFrame() override;

private:
    void Apply();
};
