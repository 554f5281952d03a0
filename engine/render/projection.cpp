/*
 * Converts points between world, camera, viewport and screen space, and builds the matching rays
 * and matrices. World points go through the camera pose, then the lens, then the pixel rect; the
 * inverse functions retrace these stages in reverse. The lens formulas share aspect(), so a change
 * there moves points, rays and matrices together. Nothing is cached, so edited fields take effect
 * on the next call.
 */
#include "engine/render/projection.h"
#include "engine/math/mathf.h"

#include <cmath>

namespace engine {
namespace {
}

Rect Projection::pixelRect() const {
    return Rect(viewport.x * targetSize.x, viewport.y * targetSize.y, viewport.width * targetSize.x,
                viewport.height * targetSize.y);
}

float Projection::aspect() const {
    // Any value above 0 wins. Otherwise the ratio is that of the camera's own rect: half the width
    // of a 200 x 100 target gives 1, not 2. A rect without height falls back to 1.
    if (aspectOverride > 0.0f) return aspectOverride;
    const Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Vector3 Projection::worldToCamera(Vector3 world) const {
    return Quaternion::inverse(rotation) * (world - position);
}

Vector3 Projection::cameraToWorld(Vector3 camera) const { return position + rotation * camera; }

Vector3 Projection::worldToViewport(Vector3 world) const {
    const Vector3 c = worldToCamera(world);
    const float a = aspect();
    if (orthographic) {
        // Depth does not affect x and y here. With size 5 and aspect 2 the view is 20 wide, so c.x
        // = 5 gives 0.5 + 5 / 20 = 0.75.
        return {0.5f + c.x / (2.0f * orthographicSize * a), 0.5f + c.y / (2.0f * orthographicSize), c.z};
    }
    const float t = std::tan(fieldOfView * 0.5f * mathf::deg2Rad);
    // A point exactly in the camera's plane has no projection; keep the result finite.
    const float z = c.z != 0.0f ? c.z : 1e-20f;
    // z * t is half the view height at that depth. A negative z flips the offset: x = 4 at z =
    // -10, with t = 1 and aspect 2, gives 0.4. The depth returned is the real c.z, not the
    // substitute.
    return {0.5f + 0.5f * c.x / (z * t * a), 0.5f + 0.5f * c.y / (z * t), c.z};
}

Vector3 Projection::viewportToScreen(Vector3 v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Projection::screenToViewport(Vector3 s) const {
    const Rect r = pixelRect();
    // An empty rect yields 0 instead of dividing by zero.
    return {r.width != 0.0f ? (s.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Projection::worldToScreen(Vector3 world) const { return viewportToScreen(worldToViewport(world)); }

Vector3 Projection::viewportToWorld(Vector3 v) const {
    const float a = aspect();
    Vector3 c;
    if (orthographic) {
        c = {(v.x - 0.5f) * 2.0f * orthographicSize * a, (v.y - 0.5f) * 2.0f * orthographicSize, v.z};
    } else {
        const float t = std::tan(fieldOfView * 0.5f * mathf::deg2Rad);
        // Multiplies by the depth that worldToViewport divided by, so at z = 0 every viewport
        // point lands on the camera position.
        c = {(v.x - 0.5f) * 2.0f * v.z * t * a, (v.y - 0.5f) * 2.0f * v.z * t, v.z};
    }
    return cameraToWorld(c);
}

Vector3 Projection::screenToWorld(Vector3 s) const { return viewportToWorld(screenToViewport(s)); }

Ray Projection::viewportPointRay(Vector2 v) const {
    const Vector3 nearPoint = viewportToWorld({v.x, v.y, nearClip});
    if (orthographic) return Ray(nearPoint, rotation * Vector3::forward());
    // The direction runs from the camera through the near point, so nearClip must be above 0; at 0
    // the two coincide.
    return Ray(nearPoint, nearPoint - position);
}

Ray Projection::screenPointRay(Vector2 s) const {
    const Vector3 v = screenToViewport({s.x, s.y, 0.0f});
    return viewportPointRay({v.x, v.y});
}

Matrix4x4 Projection::viewMatrix() const {
    // The z flip is applied after the inverse pose, turning +z forward into -z forward.
    return Matrix4x4::scale({1.0f, 1.0f, -1.0f}) * Matrix4x4::trs(position, rotation, Vector3::one()).inverse();
}

Matrix4x4 Projection::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4x4::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClip, farClip);
    return Matrix4x4::perspective(fieldOfView, a, nearClip, farClip);
}

}  // namespace engine
