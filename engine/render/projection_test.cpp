/*
 * Runs one table of cameras and points through the projection formulas, the rays and the matrices.
 * Each row holds a camera setup, a world point and the viewport and screen positions worked out by
 * hand, and make() turns the setup into a Projection. The three tests share the rows, so a new row
 * is checked by all of them, except that points behind the camera are left out of the ray and
 * matrix tests.
 */
#include "engine/render/projection.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct ProjectionRow {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    bool ortho;
    // 0 leaves the aspect to the pixel rect, which is 2 for the full 200 x 100 target and 1 for
    // its right half.
    float aspectOverride;
    Rect viewport;
    Vector3 point;
    Vector3 expectViewport;
    Vector3 expectScreen;
};

// Target 200 x 100 px. With a 90 degree field of view tan(fov/2) = 1, so a point at depth z
// reaches the top edge at y = z and the right edge at x = z * aspect.
const ProjectionRow rows[] = {
    {"centre", {0, 0, 0}, {0, 0, 0}, 90, false, 0, {0, 0, 1, 1}, {0, 0, 10}, {0.5f, 0.5f, 10}, {100, 50, 10}},
    {"top-right corner", {0, 0, 0}, {0, 0, 0}, 90, false, 0, {0, 0, 1, 1}, {20, 10, 10}, {1, 1, 10}, {200, 100, 10}},
    {"bottom-left corner", {0, 0, 0}, {0, 0, 0}, 90, false, 0, {0, 0, 1, 1}, {-20, -10, 10}, {0, 0, 10}, {0, 0, 10}},
    {"behind the camera", {0, 0, 0}, {0, 0, 0}, 90, false, 0, {0, 0, 1, 1}, {4, 2, -10}, {0.4f, 0.4f, -10}, {80, 40, -10}},
    {"right half viewport", {0, 0, 0}, {0, 0, 0}, 90, false, 0, {0.5f, 0, 0.5f, 1}, {5, 0, 10}, {0.75f, 0.5f, 10}, {175, 50, 10}},
    {"turned and moved camera", {1, 2, 3}, {0, 90, 0}, 90, false, 0, {0, 0, 1, 1}, {11, 7, 3}, {0.5f, 0.75f, 10}, {100, 75, 10}},
    {"60 degrees", {0, 0, 0}, {0, 0, 0}, 60, false, 0, {0, 0, 1, 1}, {0, 0.5773503f, 1}, {0.5f, 1, 1}, {100, 100, 1}},
    {"aspect override", {0, 0, 0}, {0, 0, 0}, 90, false, 1, {0, 0, 1, 1}, {10, 0, 10}, {1, 0.5f, 10}, {200, 50, 10}},
    {"orthographic", {0, 0, 0}, {0, 0, 0}, 60, true, 0, {0, 0, 1, 1}, {5, -2.5f, 7}, {0.75f, 0.25f, 7}, {150, 25, 7}},
};

// The near and far planes keep their defaults, 0.3 and 1000; all points in front of the camera lie
// between them.
Projection make(const ProjectionRow& row) {
    Projection p;
    p.position = row.position;
    p.rotation = Quaternion::fromEuler(row.euler);
    p.fieldOfView = row.fov;
    p.orthographic = row.ortho;
    p.orthographicSize = 5.0f;
    p.aspectOverride = row.aspectOverride;
    p.viewport = row.viewport;
    p.targetSize = {200, 100};
    return p;
}

void expectNear(Vector3 a, Vector3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Projection, WorldToViewportAndScreenWithRoundTrip) {
    for (const ProjectionRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Projection p = make(row);
        expectNear(p.worldToViewport(row.point), row.expectViewport, 1e-5f);
        // Screen values are pixels up to 200, so the tolerance is wider than for the 0..1
        // viewport.
        expectNear(p.worldToScreen(row.point), row.expectScreen, 1e-3f);
        // Starts from the expected value rather than the computed one, so matching errors in the
        // two directions cannot cancel out. The row behind the camera works too: (0.4 - 0.5) * 2 *
        // -10 * 2 gives x = 4 again.
        expectNear(p.viewportToWorld(row.expectViewport), row.point, 1e-4f);
        expectNear(p.screenToWorld(p.worldToScreen(row.point)), row.point, 1e-4f);
    }
}

TEST(Projection, ScreenRayPassesThroughThePoint) {
    for (const ProjectionRow& row : rows) {
        if (row.expectViewport.z <= 0.0f) continue;   // no ray reaches a point behind the camera
        SCOPED_TRACE(row.name);
        const Projection p = make(row);
        const Vector3 s = p.worldToScreen(row.point);
        const Ray ray = p.screenPointRay({s.x, s.y});
        const Vector3 toPoint = row.point - ray.origin;
        // The dot product is the distance along the ray only for a direction of unit length, so
        // the check below also depends on that.
        const float along = Vector3::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0.0f);
        expectNear(ray.point(along), row.point, 1e-3f);
        // Measured as camera-space depth, not as distance from the camera, since off-centre rays
        // start farther away than nearClip.
        EXPECT_NEAR(p.worldToCamera(ray.origin).z, p.nearClip, 1e-4f);
    }
}

TEST(Projection, MatricesAgreeWithTheFormula) {
    for (const ProjectionRow& row : rows) {
        if (row.expectViewport.z <= 0.0f) continue;
        SCOPED_TRACE(row.name);
        const Projection p = make(row);
        // The view matrix applies first, taking the point to view space; the projection then gives
        // clip coordinates.
        const Vector4 clip = p.projectionMatrix() * (p.viewMatrix() * Vector4(row.point.x, row.point.y, row.point.z, 1.0f));
        // Dividing by w gives -1..1 across the camera's rect, which is mapped to 0..1: in the
        // right-half row, 5 / 10 = 0.5 becomes 0.75.
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f, row.expectViewport.x, 1e-4f);
        EXPECT_NEAR((clip.y / clip.w + 1.0f) * 0.5f, row.expectViewport.y, 1e-4f);
    }
}

}  // namespace
}  // namespace engine
