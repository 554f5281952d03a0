#pragma once
// The test level navigation is checked on: a 20 x 20 m floor with a 4 x 4 m block in its middle,
// a cover strip with cost 3, an island out of reach, and two platforms joined by a 20 degree ramp.
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/nav/nav_config.h"
#include "engine/nav/nav_geometry.h"

namespace engine::test {

struct NavFixture {
    static constexpr int coverArea = 3;
    static constexpr int islandArea = 4;
    static constexpr float rampDegrees = 20.0f;
    static constexpr float rampRun = 6.0f;  // horizontal length of the ramp
    // Floor: x, z in [-10, 10], top at y = 0. Block: x, z in [-2, 2], 2 m tall.
    // Cover strip: x in [-10, -3], z in [-8, -4], flush with the floor.
    // Island: x in [-3, 3], z in [13, 19], top at y = 0.
    // Platform A: x in [13, 19]; ramp up to platform B: x in [25, 31], z in [-3, 3].
    static float platformHeight();

    static NavConfig config();     // content defaults plus the cover and island areas
    static NavGeometry geometry(); // the sources above, in that order
    // Another level: a 40 x 40 m floor (x, z in [-20, 20], top at y = 0) with 45 blocks and 10
    // strips of cover (several tiles), where walks turn often.
    static NavGeometry blockedFloor();
    // The same level as scene objects with NavSource boxes, in the scene being built; `made`, when
    // given, receives them.
    static void buildObjects(std::vector<Ref<SceneObject>>* made = nullptr);
};

}  // namespace engine::test
