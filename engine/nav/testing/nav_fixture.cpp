#include "engine/nav/testing/nav_fixture.h"

#include <cmath>

namespace engine::test {

float NavFixture::platformHeight() { return rampRun * std::tan(rampDegrees * 3.14159265f / 180.0f); }

NavConfig NavFixture::config() {
    NavConfig c;
    c.areas.define(coverArea, "cover", 3.0f);
    c.areas.define(islandArea, "island", 1.0f);
    return c;
}

NavGeometry NavFixture::geometry() {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {10, 0.5f, 10}, 0);                          // floor
    g.addBox({0, 1.0f, 0}, {2, 1.0f, 2}, NavAreaTable::notWalkable);     // block
    g.addBox({-6.5f, -0.5f, -6}, {3.5f, 0.5f, 2}, coverArea);            // cover strip
    g.addBox({0, -0.5f, 16}, {3, 0.5f, 3}, islandArea);                  // island
    const float h = platformHeight();
    g.addBox({16, -0.5f, 0}, {3, 0.5f, 3}, 0);                           // platform A
    g.addBox({28, h - 0.5f, 0}, {3, 0.5f, 3}, 0);                        // platform B
    // Ramp: a slab whose top face runs from A's edge (19, 0) to B's edge (25, h).
    const float a = rampDegrees * 3.14159265f / 180.0f;
    const float halfLen = 0.5f * rampRun / std::cos(a), halfThick = 0.1f;
    const Quaternion q{0, 0, std::sin(a / 2), std::cos(a / 2)};
    g.addBox({22 + std::sin(a) * halfThick, h / 2 - std::cos(a) * halfThick, 0}, {halfLen, halfThick, 3}, q, 0);
    return g;
}

}  // namespace engine::test
