#pragma once
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct Projection;

// Screen angle of a damage indicator: the signed yaw from the camera's flattened forward to the
// flattened direction to the sender (0 ahead, +90 right, 180 behind, -90 left); 0 when either
// direction has no length on the ground plane.
float damageIndicatorAngle(Vector3 cameraPosition, Vector3 cameraForward, Vector3 sender);

// Map position of a world point: scale × (world − centre) on (x, z).
Vector2 minimapPosition(Vector3 world, Vector3 centre, float scaleX, float scaleZ);

// Where a world marker goes on screen. In front and inside the screen: at the projected point.
// Otherwise on the screen edge (inset by `margin` pixels) in the direction of the point, mirrored
// when it is behind the camera; `edgeAngle` is the pointing angle in degrees (0 = up, clockwise).
struct MarkerPlacement {
    bool onScreen = false;
    Vector2 position;
    float edgeAngle = 0.0f;
    float depth = 0.0f;  // camera-space distance along the view
};
MarkerPlacement placeMarker(const Projection& camera, Vector3 world, float margin);

}  // namespace engine
