#pragma once
// The zone's two circles in the world: the blue zone, a tall translucent cylinder standing on the
// current circle with a material of its own, and the white zone, a flat disc a little above the
// ground on the next circle. Both are copies of their templates made as children at start.
#include <memory>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

class BRZoneVisual : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneVisual, engine::Behaviour)

public:
    // Shows the blue zone on the circle (centre, radius).
    void UpdateBlueZone(engine::Vector3 center, float radius);
    void ShowWhiteZone(bool show);
    // Places the white zone on the circle; its height stays.
    void UpdateWhiteZone(engine::Vector3 center, float radius);
    // Alpha = blueZoneOpacity + clamp(intensity, 0, 1) x (1 - blueZoneOpacity).
    void SetBlueZoneIntensity(float intensity);

    // ---- Designer data: a unit object (1 wide, 1 tall, centred) for each zone
    engine::Ref<engine::SceneObject> blueZonePrefab, whiteZonePrefab;
    engine::Color blueZoneColor{0.0f, 0.0f, 1.0f, 0.3f};
    float blueZoneHeight = 100.0f;
    float blueZoneOpacity = 0.3f;

    // ---- Run-time state
    engine::Ref<engine::SceneObject> blueZoneInstance, whiteZoneInstance;
    std::shared_ptr<engine::Material> blueZoneMaterial;  // the blue zone renderer's own copy

protected:
    void onStart() override;
};
