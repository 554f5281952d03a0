#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;

// A virtual camera: a pose (follow target and offset in the target's frame, look-at target and
// offset), a lens and optional seeded noise. The director on the real camera copies the live one.
class VirtualCamera : public Component {
    ENGINE_COMPONENT(VirtualCamera, Component)

public:
    int priority = 10;
    Ref<Transform> follow;
    Vector3 followOffset;
    Ref<Transform> lookAt;
    Vector3 lookAtOffset;
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float noiseAmplitudeGain = 0.0f;  // 0 = the exact pose
    float noiseFrequencyGain = 1.0f;
    std::uint64_t noiseSeed = 1;

    // Raises this camera above equal priorities, as a fresh activation does.
    void MoveToTop();
    std::uint64_t activationSerial() const { return serial; }

    // The pose computed this late frame (also written to the object's transform).
    Vector3 posePosition() const { return position; }
    Quaternion poseRotation() const { return rotation; }
    // The live camera (highest priority, then latest activated), or null.
    static VirtualCamera* live();

protected:
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;

private:
    std::uint64_t serial = 0;
    float noiseClock = 0.0f;
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};

// On the real camera: copies the live virtual camera's pose and lens each late frame (cuts, no
// blends), after every virtual camera has placed itself. With none live the camera is untouched.
class CameraDirector : public Component {
    ENGINE_COMPONENT(CameraDirector, Component)

public:
    VirtualCamera* current() const;

protected:
    void onLateFrame() override;

private:
    Ref<VirtualCamera> last;
};

}  // namespace engine
