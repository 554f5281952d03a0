/*
 * Builds the test levels from plain boxes. One private table of boxes feeds both the raw geometry
 * and the scene objects, so the two forms describe the same level in the same order, and a box
 * edited there changes both. A second, larger level comes from seeded random draws. The area
 * numbers on the boxes get their names and costs from the config, so bakes need it alongside.
 */
#include "engine/nav/testing/nav_fixture.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_source.h"
#include "engine/testing/lcg.h"

namespace engine::test {

// Rise over the run: 6 * tan(20 degrees) is about 2.18 m.
float NavFixture::platformHeight() { return rampRun * std::tan(rampDegrees * 3.14159265f / 180.0f); }

NavConfig NavFixture::config() {
    NavConfig c;
    c.areas.define(coverArea, "cover", 3.0f);
    c.areas.define(islandArea, "island", 1.0f);
    return c;
}

namespace {

struct FixtureBox {
    const char* name;
    Vector3 center, half;
    Quaternion rotation;
    int area;
};

std::vector<FixtureBox> boxes() {
    const float h = NavFixture::platformHeight();
    const float a = NavFixture::rampDegrees * 3.14159265f / 180.0f;
    // Half the sloped length, not half the run: 3 / cos(20 degrees) is about 3.19, so the top face
    // spans all 6 m horizontally.
    const float halfLen = 0.5f * NavFixture::rampRun / std::cos(a), halfThick = 0.1f;
    const Quaternion none = Quaternion::identity();
    return {
        {"Floor", {0, -0.5f, 0}, {10, 0.5f, 10}, none, 0},
        {"Block", {0, 1.0f, 0}, {2, 1.0f, 2}, none, NavAreaTable::notWalkable},
        {"CoverStrip", {-6.5f, -0.5f, -6}, {3.5f, 0.5f, 2}, none, NavFixture::coverArea},
        {"Island", {0, -0.5f, 16}, {3, 0.5f, 3}, none, NavFixture::islandArea},
        {"PlatformA", {16, -0.5f, 0}, {3, 0.5f, 3}, none, 0},
        {"PlatformB", {28, h - 0.5f, 0}, {3, 0.5f, 3}, none, 0},
        // A slab whose top face runs from A's edge (19, 0) to B's edge (25, h).
        {"Ramp", {22 + std::sin(a) * halfThick, h / 2 - std::cos(a) * halfThick, 0}, {halfLen, halfThick, 3},
         Quaternion{0, 0, std::sin(a / 2), std::cos(a / 2)}, 0},
    };
}

}  // namespace

void NavFixture::buildObjects(std::vector<Ref<SceneObject>>* made) {
    for (const FixtureBox& b : boxes()) {
        Ref<SceneObject> o = SceneObject::create(b.name);
        if (made) made->push_back(o);
        o->transform().setPositionAndRotation(b.center, b.rotation);
        NavSource& s = o->add<NavSource>();
        // The table holds half extents, the source takes full sizes: the block's (2, 1, 2) becomes
        // (4, 2, 4).
        s.setBox({}, b.half * 2.0f);
        s.area = b.area;
    }
}

NavGeometry NavFixture::geometry() {
    NavGeometry g;
    for (const FixtureBox& b : boxes()) g.addBox(b.center, b.half, b.rotation, b.area);
    return g;
}

NavGeometry NavFixture::blockedFloor() {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {20, 0.5f, 20}, 0);
    // A fixed seed repeats the layout; an added or removed draw shifts every box after it.
    Lcg r{9};
    for (int i = 0; i < 10; ++i)
        g.addBox({r.range(-18, 18), -0.45f, r.range(-18, 18)}, {r.range(1, 4), 0.5f, r.range(0.5f, 2)}, coverArea);
    for (int i = 0; i < 45; ++i)
        g.addBox({r.range(-18, 18), 1.0f, r.range(-18, 18)}, {r.range(0.4f, 2), 1.0f, r.range(0.4f, 2)},
                 NavAreaTable::notWalkable);
    return g;
}

}  // namespace engine::test
