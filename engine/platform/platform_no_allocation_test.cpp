/*
 * Builds a scene with a cart on a track, camera shake, a damage indicator, an aim solver and a
 * looping video, starts the platform with default settings, and checks that running frames make no
 * heap allocations. Warm-up frames come before the count, so allocations made on first use are not
 * held against the steady state.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/kits/video/video_player.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(PlatformNoAllocation, SteadyFramesWithThePlatformAndKitsAllocateNothing) {
    test::World world;
    test::TempFolder folder;
    PlatformRuntime::start(folder.path(), PlatformConfig{});

    auto track = world.spawn<SplineTrack>("Track");
    track->setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    auto cart = world.spawn<DollyCart>("Cart");
    cart->track = track;
    cart->speed = 3.0f;
    auto camera = world.spawn<CameraShake>("Camera");
    world.spawn<SustainedShake>("Aiming");
    auto hud = world.spawn<DamageIndicatorManager>("HUD");
    hud->playerCamera = camera->transform().self();
    auto enemy = world.spawnObject("Enemy");
    enemy->transform().setPosition({5, 0, 5});
    raisePlayerDamage(3.0f, enemy.get());
    // 1000 seconds is far longer than the 420 frames below take, so the raised indicator does not
    // run out while allocations are counted.
    hud->displaySeconds = 1000.0f;
    auto solver = world.spawn<AimSolver>("Aim");
    solver->bones.push_back({camera->transform().self(), 1.0f});
    solver->aimTransform = camera->transform().self();
    auto driver = world.spawn<AimDriver>("Aim Driver");
    driver->solver = solver;
    driver->target = enemy->transform().self();
    auto trailer = world.spawnObject("Trailer");
    // The object is inactive while the player is added, so clip and loop are already set when it
    // becomes active.
    trailer->setActive(false);
    auto& video = trailer->add<VideoPlayer>();
    video.clip = "trailer_tdm";
    video.loop = true;
    trailer->setActive(true);

    world.runFrames(120);
    // Counting starts here, after 120 warm-up frames, and covers only the next 300. An object set
    // up below this line would add its own allocations to the count.
    test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace engine
