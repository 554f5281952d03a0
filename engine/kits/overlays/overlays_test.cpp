/*
 * Checks the overlay maths and the two pools against values worked out by hand. The pools move in
 * time only by the `dt` given to `update`, so the tests reach exact ages without running a world.
 * The minimap and marker tests call free functions that take the camera or the map centre as
 * arguments.
 */
#include <gtest/gtest.h>

#include "engine/kits/overlays/overlay_math.h"
#include "engine/kits/overlays/overlay_pools.h"
#include "engine/math/quaternion.h"
#include "engine/render/projection.h"

namespace engine {
namespace {

// Angles are in degrees, clockwise from the camera's forward seen from above. Height plays no
// part: the forward is tilted down and some senders sit above or below, yet the results stay whole
// quarter turns. A sender right above the camera has no direction on the ground and gives 0.
TEST(KitsOverlays, DamageIndicatorAngles) {
    struct Case {
        const char* name;
        Vector3 sender;
        float angle;
    } cases[] = {{"ahead", {0, 5, 10}, 0.0f},  {"right", {10, 0, 0}, 90.0f}, {"behind", {0, -3, -10}, 180.0f},
                 {"left", {-10, 0, 0}, -90.0f}, {"at the camera", {0, 4, 0}, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(damageIndicatorAngle({0, 0, 0}, {0, -0.3f, 1}, c.sender), c.angle, 1e-3f);
    }
    EXPECT_EQ(damageIndicatorAngle({0, 0, 0}, {0, -1, 0}, {10, 0, 0}), 0.0f) << "looking straight down";
}

TEST(KitsOverlays, IndicatorsRestartKeepPositionsAndReuseTheOldest) {
    DamageIndicatorSet set;
    set.show(1, {10, 0, 0});
    set.update(1.5f, {}, Vector3::forward());
    // The second hit sets the age back to 0, so the next update makes it 1.0. Without the restart
    // it would be 2.5, past the 2 seconds on show.
    set.show(1, {10, 0, 0});
    set.update(1.0f, {}, Vector3::forward());
    ASSERT_NE(set.find(1), nullptr) << "a new hit restarts the indicator";
    EXPECT_EQ(set.activeCount(), 1);
    EXPECT_NEAR(set.find(1)->angle, 90.0f, 1e-3f);
    // The sender died: nobody tracks it any more, its last position holds.
    set.update(0.7f, {}, Vector3::back());
    // The age is now 1.7, inside the fade that starts at 2.0 - 0.5 = 1.5, so alpha has dropped.
    // The camera has turned round, which moves the held position from the right to the left.
    EXPECT_NEAR(set.find(1)->angle, -90.0f, 1e-3f);
    EXPECT_LT(set.find(1)->alpha, 1.0f);
    set.update(1.0f, {}, Vector3::forward());
    EXPECT_EQ(set.find(1), nullptr);

    // No update runs between these calls, so all ages are equal and only the order of the calls
    // makes sender 10 the oldest.
    for (std::uint64_t s = 10; s < 10 + DamageIndicatorSet::kCapacity; ++s) set.show(s, {});
    set.show(99, {});
    EXPECT_EQ(set.find(10), nullptr) << "the oldest is reused";
    EXPECT_NE(set.find(99), nullptr);
    EXPECT_EQ(set.activeCount(), DamageIndicatorSet::kCapacity);
}

TEST(KitsOverlays, FloatingNumbersRiseFadeAndReuseTheOldest) {
    FloatingNumberPool pool;
    pool.lifetime = 1.0f;
    pool.rise = 2.0f;
    const int first = pool.spawn({1, 1, 1}, 37);
    EXPECT_EQ(pool.popups()[first].text, "37");
    pool.update(0.5f);
    // Half the lifetime gives half the rise: 1 + 0.5 * 2 = 2.
    EXPECT_NEAR(pool.popups()[first].position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(pool.popups()[first].alpha, 0.5f, 1e-5f);
    pool.update(0.6f);
    EXPECT_EQ(pool.activeCount(), 0) << "gone after its lifetime";

    for (int i = 0; i < FloatingNumberPool::kCapacity; ++i) pool.spawn({}, i);
    const int reused = pool.spawn({}, 17);
    // 17 lies outside the filler numbers 0 to 15, so it can only come from the last spawn.
    EXPECT_EQ(pool.popups()[reused].number, 17);
    EXPECT_EQ(pool.activeCount(), FloatingNumberPool::kCapacity);
    for (const auto& p : pool.popups()) EXPECT_NE(p.number, 0) << "number 0 was the oldest";
}

TEST(KitsOverlays, MinimapPositions) {
    struct Case {
        Vector3 world;
        float scale;
        // The second case gives (60 - 50) * 2 = 20 and (40 - 50) * 2 = -20: world z becomes map y
        // and height is dropped. Scale 0 puts everything at the centre.
        Vector2 map;
    } cases[] = {{{50, 0, 50}, 2.0f, {0, 0}}, {{60, 9, 40}, 2.0f, {20, -20}}, {{70, 0, 70}, 0.0f, {0, 0}}};
    for (const Case& c : cases) {
        const Vector2 p = minimapPosition(c.world, {50, 0, 50}, c.scale, c.scale);
        EXPECT_FLOAT_EQ(p.x, c.map.x);
        EXPECT_FLOAT_EQ(p.y, c.map.y);
    }
}

TEST(KitsOverlays, MarkersInFrontBesideAndBehind) {
    Projection cam;
    cam.targetSize = {1000, 500};
    const MarkerPlacement front = placeMarker(cam, {0, 0, 10}, 20.0f);
    EXPECT_TRUE(front.onScreen);
    EXPECT_NEAR(front.position.x, 500.0f, 0.5f);
    EXPECT_NEAR(front.position.y, 250.0f, 0.5f);

    const MarkerPlacement beside = placeMarker(cam, {100, 0, 1}, 20.0f);
    EXPECT_FALSE(beside.onScreen);
    // The edge is the target width less the margin: 1000 - 20 = 980.
    EXPECT_NEAR(beside.position.x, 980.0f, 0.5f) << "on the right edge";
    EXPECT_NEAR(beside.edgeAngle, 90.0f, 1.0f);

    const MarkerPlacement behindRight = placeMarker(cam, {5, 0, -10}, 20.0f);
    EXPECT_FALSE(behindRight.onScreen);
    EXPECT_GT(behindRight.position.x, 500.0f) << "behind and to the right still points right";

    Projection chase = cam;
    chase.position = {0, 0, -20};
    // The turn is what shifts the marker: moving straight back along z would leave this target in
    // the centre.
    chase.rotation = Quaternion::fromEuler(0, 30, 0);
    EXPECT_NE(placeMarker(chase, {0, 0, 10}, 20.0f).position.x, front.position.x) << "another camera moves it";
}

}  // namespace
}  // namespace engine
