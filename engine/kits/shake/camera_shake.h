#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/kits/shake/camera_shaker.h"
#include "engine/math/quaternion.h"

namespace engine {

// The shared camera shake on a camera object: bursts and a sustained shake, applied each late
// frame as a local offset on top of wherever the camera was put, on scaled time. The offset of
// the previous frame is taken back first, so the camera never drifts.
class CameraShake : public Component {
    ENGINE_COMPONENT(CameraShake, Component)

public:
    // The one shared instance, or null (shakes are then skipped).
    static CameraShake* instance();

    std::uint64_t seed = 1;
    Vector3 positionInfluence{0.15f, 0.15f, 0.15f};
    Vector3 rotationInfluence{1.0f, 1.0f, 1.0f};

    void burst(float magnitude, float roughness, float fadeIn, float fadeOut);

    // The sustained shake (aiming): on at `magnitude`, or off; off with `easeSeconds` > 0 eases
    // the offset back to rest instead of cutting it.
    void setSustained(float magnitude, float roughness);
    void releaseSustained(float easeSeconds);

    Vector3 positionOffset() const { return appliedPosition; }
    Vector3 rotationOffset() const { return appliedRotation; }

protected:
    void onWake() override;
    void onDisable() override;
    void onDestroy() override;
    void onLateFrame() override;

private:
    void takeBackOffset();

    CameraShaker shaker{1};
    float sustainedMagnitude = 0.0f;
    float sustainedRoughness = 0.0f;
    float sustainedLevel = 0.0f;   // 0..1 multiplier on the sustained magnitude
    float sustainedTarget = 0.0f;
    float easeRate = 0.0f;         // level per second while easing; 0 = cut
    float sustainedClock = 0.0f;
    Vector3 appliedPosition;
    Vector3 appliedRotation;
    Vector3 leftPosition;
    Quaternion leftRotation = Quaternion::identity();
};

// Holds a sustained shake on the shared camera shake while enabled (e.g. while aiming).
class SustainedShake : public Component {
    ENGINE_COMPONENT(SustainedShake, Component)

public:
    float magnitude = 0.5f;
    float roughness = 2.0f;
    bool returnToRest = true;
    float restSeconds = 0.3f;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
