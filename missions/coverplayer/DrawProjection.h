#pragma once
// Draws the grenade's aiming arc on the object's line while the thrower aims: the flight from the
// shot point under gravity, sampled at fixed times and cut where it comes near a collidable layer.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"

namespace engine {
class Line;
}
class GrenadeController;

class DrawProjection : public engine::Behaviour {
    ENGINE_COMPONENT(DrawProjection, engine::Behaviour)

public:
    engine::Ref<GrenadeController> cannonController;  // taken at start
    engine::Ref<engine::Line> lineRenderer;           // taken at start
    int numPoints = 50;
    float timeBetweenPoints = 0.1f;  // seconds of flight between two points
    engine::LayerMask CollidableLayers;
    std::vector<engine::Vector3> points;

    static constexpr float stopDistance = 2.0f;  // the arc ends this near a collidable collider

protected:
    void onStart() override;
    void onFrame() override;
};
