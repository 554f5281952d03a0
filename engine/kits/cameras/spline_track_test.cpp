/*
 * Drives carts through a simulated world and checks where they stop, wrap or freeze. Tests run the
 * clock past the interesting moment and then compare distances, with exact equality where the
 * result should be clamped or unchanged.
 */
#include "engine/kits/cameras/spline_track.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsDollyCart, RidesToExactlyTheEndAndStays) {
    test::World world;
    auto track = world.spawn<SplineTrack>("Track");
    track->setPoints({{0, 0, 0}, {0, 0, 20}}, false);
    auto cart = world.spawn<DollyCart>("Cart");
    auto camera = SceneObject::create("Camera", cart->object());
    cart->track = track;
    cart->speed = 5.0f;
    // At 5 per second the 20-long track ends at 4 s; unclamped, the cart would be at 22.5 by now.
    world.runUntil(4.5);
    EXPECT_EQ(cart->position, 20.0f);
    world.runUntil(6.0);
    EXPECT_EQ(cart->position, 20.0f);
    EXPECT_EQ(camera->transform().position(), (Vector3{0, 0, 20})) << "children ride along";
}

TEST(KitsDollyCart, LoopWrapsAndTheTrackMovesWithItsParent) {
    test::World world;
    auto parent = world.spawnObject("Rig");
    parent->transform().setPosition({100, 0, 0});
    auto trackObject = SceneObject::create("Track", *parent);
    auto& track = trackObject->add<SplineTrack>();
    track.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    auto cart = world.spawn<DollyCart>("Cart");
    cart->track = track.self();
    cart->speed = track.length() / 2.0f;  // once round every two seconds
    // 2.5 s at half a length per second is 1.25 laps, so a wrapped position lies near a quarter of
    // the length.
    world.runUntil(2.5);
    EXPECT_LT(cart->position, track.length() * 0.5f);
    EXPECT_GE(cart->position, 0.0f);
    EXPECT_NEAR(track.worldPositionAt(0.0f).x, 100.0f, 1e-4f);
    parent->transform().setPosition({0, 0, 50});
    // No frame runs after the parent moves: the track reads its transform at each call and caches
    // no world points.
    EXPECT_NEAR(track.worldPositionAt(0.0f).z, 50.0f, 1e-4f);
}

TEST(KitsDollyCart, DestroyedTrackStopsTheCart) {
    test::World world;
    auto track = world.spawn<SplineTrack>("Track");
    track->setPoints({{0, 0, 0}, {0, 0, 100}}, false);
    auto cart = world.spawn<DollyCart>("Cart");
    cart->track = track;
    cart->speed = 5.0f;
    world.runUntil(1.0);
    destroy(track->object());
    world.frame();
    // Recorded after a frame has followed the destroy, so movement up to then is not counted.
    const float stoppedAt = cart->position;
    world.runUntil(3.0);
    EXPECT_EQ(cart->position, stoppedAt);
}

}  // namespace
}  // namespace engine
