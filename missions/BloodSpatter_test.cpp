/*
 * Runs the spatter in a mission scene, first through a character's call to check placement, the
 * logged ground name and the growth, then directly under conditions that must leave no decal.
 */
#include "missions/BloodSpatter.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "missions/CharacterHealth.h"
#include "missions/testing/MissionScene.h"

namespace {

using mission_test::MissionScene;

BloodSpatter& blood() { return *MissionScene::object("Blood").find<BloodSpatter>(); }

TEST(BloodSpatter, DecalOnTheGroundGrowsTowardsHalfSize) {
    MissionScene s;
    engine::LogCapture log;
    MissionScene::character("Enemy").ShowBloodSpatter();
    ASSERT_TRUE(blood().bloodSpatter);
    const engine::Transform& decal = blood().bloodSpatter->transform();
    EXPECT_NEAR(decal.position().y, 0.01f, 1e-4f);  // the ground's top is at 0
    EXPECT_NEAR(decal.position().x, MissionScene::object("Blood").transform().position().x, 1e-4f);
    EXPECT_TRUE(engine::test::hasLine(log, "Ground"));
    EXPECT_EQ(decal.localScale().x, 1.0f);  // the template's own size until the next frame
    s.frame();
    // The first step starts from 0: 0.5 × 0.5 / 60, about 0.0042.
    EXPECT_NEAR(decal.localScale().x, 0.5f * 0.5f * (1.0f / 60.0f), 1e-5f);
    s.frames(600);
    // Ten more seconds shrink the gap by about e^-5, leaving the scale near 0.497.
    EXPECT_GT(decal.localScale().x, 0.45f);
    EXPECT_LE(decal.localScale().x, 0.5f);
    EXPECT_EQ(decal.localScale().y, decal.localScale().x);
}

TEST(BloodSpatter, NoGroundWithinReachOrNoDecalMakesNothing) {
    struct Case {
        const char* name;
        float height;  // of the object carrying the spatter
        bool prefab;
    };
    // In the first case the ray starts at 48.5 + 2 = 50.5 and ends at 0.5, short of the ground's
    // top at 0. In the second the ground is within reach, so only the missing template stops the
    // decal.
    for (const Case& c : {Case{"ground 48.5 units below", 48.5f, true}, Case{"no decal template", 0.5f, false}}) {
        SCOPED_TRACE(c.name);
        MissionScene s;
        engine::Transform& carrier = MissionScene::object("Blood").transform();
        carrier.setPosition({carrier.position().x, c.height, carrier.position().z});
        if (!c.prefab) blood().bloodSpatterPrefab = nullptr;
        blood().ShowBloodSpatter();
        EXPECT_FALSE(blood().bloodSpatter);
        // The scene is searched as well, since a copy could exist without the field pointing to
        // it.
        EXPECT_FALSE(engine::findObject("BloodDecal (Clone)"));
    }
}

}  // namespace
