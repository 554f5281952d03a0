/*
 * Draws the predicted path of a throw while the thrower asks for it, by sampling the flight at
 * even time steps and ending the line at the first sample that touches a collidable layer. Launch
 * point, direction and power are read from the thrower each frame, so the curve follows its aim.
 */
#include "missions/coverplayer/DrawProjection.h"

#include "engine/core/methods.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/line.h"
#include "missions/coverplayer/GrenadeController.h"

ENGINE_FIELDS(DrawProjection, cannonController, lineRenderer, numPoints, timeBetweenPoints, CollidableLayers)
// After the thrower has taken this frame's power and turn.
ENGINE_EXECUTION_ORDER(DrawProjection, 10)

void DrawProjection::onStart() {
    cannonController = find<GrenadeController>();
    lineRenderer = find<engine::Line>();
    points.reserve(static_cast<std::size_t>(numPoints > 0 ? numPoints : 0));
}

void DrawProjection::onFrame() {
    if (!cannonController || !lineRenderer) return;
    engine::Line& line = *lineRenderer;
    const GrenadeController& thrower = *cannonController;
    if (!thrower.IsDrawprojection) {
        if (line.positionCount() > 0) {
            points.clear();
            line.setPositionCount(0);
        }
        return;
    }
    // Restores the full count after a frame in which a collision shortened the line.
    if (line.positionCount() != numPoints) line.setPositionCount(numPoints);
    points.clear();
    if (!thrower.ShotPoint) return;
    const engine::Transform& shot = *thrower.ShotPoint;
    const engine::Vector3 start = shot.position();
    const engine::Vector3 velocity = shot.up() * thrower.BlastPowerY + shot.forward() * thrower.BlastPowerZ;
    const float gravity = engine::Physics::gravity().y;
    const engine::QueryOptions reach{CollidableLayers};
    for (int i = 0; i < numPoints; ++i) {
        const float t = static_cast<float>(i) * timeBetweenPoints;
        engine::Vector3 point = start + velocity * t;
        // Gravity's y is negative, so this lowers the point: at -9.81 and t = 1 s by about 4.9 m.
        point.y += 0.5f * gravity * t * t;
        points.push_back(point);
        if (engine::Physics::anyInSphere(point, stopDistance, reach)) {
            // The touching sample stays as the end point, so a touch at i = 6 leaves 7 points.
            line.setPositionCount(static_cast<int>(points.size()));
            break;
        }
    }
    line.setPositions(points);
}
