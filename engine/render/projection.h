#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// The projection maths of a camera, free of the object model, so cameras, UI conversions and
// aim assist all share one definition.
//
// Camera space is the inverse of the camera's unscaled world pose, +z forward. Viewport
// coordinates run 0..1 from the bottom-left of the camera's rect, screen coordinates are pixels
// of the render target from its bottom-left, y up; z is the camera-space depth in both.
struct Projection {
    // Pose
    Vector3 position;
    Quaternion rotation = Quaternion::identity();

    // Lens
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height in world units
    float aspectOverride = 0.0f;   // 0 = pixel width / pixel height

    // Target
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};   // normalised
    Vector2 targetSize{2340.0f, 1080.0f};    // pixels

    Rect pixelRect() const;
    float aspect() const;

    Vector3 worldToCamera(Vector3 world) const;
    Vector3 cameraToWorld(Vector3 camera) const;

    // A point behind the camera gets a negative z, with x and y as the formula gives.
    Vector3 worldToViewport(Vector3 world) const;
    Vector3 worldToScreen(Vector3 world) const;
    // z is the depth along the camera's forward axis.
    Vector3 viewportToWorld(Vector3 viewport) const;
    Vector3 screenToWorld(Vector3 screen) const;
    Vector3 viewportToScreen(Vector3 viewport) const;
    Vector3 screenToViewport(Vector3 screen) const;
    // Rays start on the near plane and point away from the camera.
    Ray viewportPointRay(Vector2 viewport) const;
    Ray screenPointRay(Vector2 screen) const;

    // World -> view space looking down -z (the usual graphics convention), and the matching
    // projection to clip space (depth -1..1): projection * view * point gives clip coordinates.
    Matrix4x4 viewMatrix() const;
    Matrix4x4 projectionMatrix() const;
};

}  // namespace engine
