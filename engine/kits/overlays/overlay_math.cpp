/*
 * Turns world positions into overlay positions and angles: hit directions, map points and screen
 * markers. The functions keep no state and work only from their arguments, so callers pass in the
 * current camera and positions each time. Degenerate directions get a fixed answer instead of
 * reaching a division or an arbitrary angle.
 */
#include "engine/kits/overlays/overlay_math.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/render/projection.h"

namespace engine {

float damageIndicatorAngle(Vector3 cameraPosition, Vector3 cameraForward, Vector3 sender) {
    const Vector3 f{cameraForward.x, 0.0f, cameraForward.z};
    const Vector3 d{sender.x - cameraPosition.x, 0.0f, sender.z - cameraPosition.z};
    // Looking straight up or down, or a sender right above the camera, leaves no direction on the
    // ground.
    if (f.sqrMagnitude() < 1e-10f || d.sqrMagnitude() < 1e-10f) return 0.0f;
    // Positive means the sender is to the right. Facing +x with the sender 10 units along +z gives
    // a cross of -10 and a dot of 0, so the angle is -90, to the left.
    const float cross = f.z * d.x - f.x * d.z;  // y of forward × direction
    return std::atan2(cross, Vector3::dot(f, d)) * mathf::rad2Deg;
}

Vector2 minimapPosition(Vector3 world, Vector3 centre, float scaleX, float scaleZ) {
    return {scaleX * (world.x - centre.x), scaleZ * (world.z - centre.z)};
}

MarkerPlacement placeMarker(const Projection& camera, Vector3 world, float margin) {
    MarkerPlacement out;
    const Vector3 screen = camera.worldToScreen(world);
    const Rect pixels = camera.pixelRect();
    out.depth = screen.z;
    const float left = pixels.x + margin, right = pixels.x + pixels.width - margin;
    const float bottom = pixels.y + margin, top = pixels.y + pixels.height - margin;
    // Tested against the full screen, not the inset one: a visible point inside the margin keeps
    // its projected place, and the margin matters only for edge markers.
    if (screen.z > 0.0f && screen.x >= pixels.x && screen.x <= pixels.x + pixels.width && screen.y >= pixels.y &&
        screen.y <= pixels.y + pixels.height) {
        out.onScreen = true;
        out.position = {screen.x, screen.y};
        return out;
    }
    const Vector2 centre{pixels.x + pixels.width * 0.5f, pixels.y + pixels.height * 0.5f};
    Vector2 dir{screen.x - centre.x, screen.y - centre.y};
    if (screen.z <= 0.0f) dir = {-dir.x, -dir.y};  // behind: the projection comes out mirrored
    if (dir.x * dir.x + dir.y * dir.y < 1e-8f) dir = {0.0f, -1.0f};  // straight behind: bottom edge
    // A margin wider than half the screen gives 0 here, which puts the marker in the centre
    // instead of on the opposite side.
    const float halfW = std::max((right - left) * 0.5f, 0.0f), halfH = std::max((top - bottom) * 0.5f, 0.0f);
    const float sx = std::fabs(dir.x) > 1e-8f ? halfW / std::fabs(dir.x) : mathf::infinity;
    const float sy = std::fabs(dir.y) > 1e-8f ? halfH / std::fabs(dir.y) : mathf::infinity;
    // The smaller factor belongs to the edge that is met first. On 800 × 600 with a margin of 50
    // the half sizes are 350 and 250; a direction of (700, 100) gives factors 0.5 and 2.5, so the
    // marker lands at (350, 50) from the centre.
    const float s = std::min(sx, sy);
    out.position = {centre.x + dir.x * s, centre.y + dir.y * s};
    // With x as the first argument, 0 points up and the angle grows clockwise: (1, 0) gives 90.
    out.edgeAngle = std::atan2(dir.x, dir.y) * mathf::rad2Deg;
    return out;
}

}  // namespace engine
