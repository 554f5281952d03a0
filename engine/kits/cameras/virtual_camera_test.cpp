/*
 * Checks the path from virtual cameras to the real one: which camera wins, how its pose is built,
 * and how a shake combines with it. Each test changes virtual cameras, runs frames so that the
 * late updates happen, then reads the real camera's transform or lens.
 */
#include "engine/kits/cameras/virtual_camera.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

struct DirectorRig {
    test::World world;
    Ref<SceneObject> real;
    Ref<Camera> camera;

    DirectorRig() {
        real = world.spawnObject("Main Camera");
        camera = Ref<Camera>(&real->add<Camera>());
        real->add<CameraDirector>();
    }
    Ref<VirtualCamera> virtualAt(Vector3 p, int priority, float fov = 60.0f) {
        auto o = world.spawnObject("Virtual");
        // Configured while inactive, so the camera joins the registry with its priority, lens and
        // position already set. Activation hands out the serial, so the order of virtualAt calls
        // decides ties.
        o->setActive(false);
        auto& v = o->add<VirtualCamera>();
        v.priority = priority;
        v.fieldOfView = fov;
        o->transform().setPosition(p);
        o->setActive(true);
        return v.self();
    }
};

TEST(KitsCameraDirector, LiveCameraByPriorityThenLatestActivation) {
    DirectorRig rig;
    rig.real->transform().setPosition({7, 7, 7});
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{7, 7, 7})) << "none live: untouched";

    auto low = rig.virtualAt({1, 0, 0}, 10, 40.0f);
    auto high = rig.virtualAt({2, 0, 0}, 20, 70.0f);
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{2, 0, 0}));
    EXPECT_FLOAT_EQ(rig.camera->fieldOfView, 70.0f) << "the lens is copied";

    auto tie = rig.virtualAt({3, 0, 0}, 20);
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{3, 0, 0})) << "a tie goes to the latest activated";

    // Two ways of leaving the registry are used together, deactivating the object and disabling
    // the component, which leaves `low` as the sole candidate.
    tie->object().setActive(false);
    high->setEnabled(false);
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{1, 0, 0}));
    high->setEnabled(true);
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{2, 0, 0})) << "re-enabled counts as a fresh activation";
    // `low` now holds the newest serial, but its priority of 10 still loses to 20.
    low->MoveToTop();
    rig.world.frame();
    EXPECT_EQ(rig.real->transform().position(), (Vector3{2, 0, 0})) << "priority still wins over recency";
}

TEST(KitsCameraDirector, FollowAndLookAtPoseWithoutNoiseIsExact) {
    DirectorRig rig;
    auto player = rig.world.spawnObject("Player");
    player->transform().setPosition({10, 0, 0});
    player->transform().setRotation(Quaternion::fromEuler(0, 90, 0));
    auto v = rig.virtualAt({}, 10);
    v->follow = player->transform().self();
    v->followOffset = {0, 2, -5};  // behind and above, in the player's frame
    v->lookAt = player->transform().self();
    rig.world.frame();
    // A 90 degree yaw turns the player's forward to +x, so 5 behind becomes -5 in x: (10 - 5, 0 +
    // 2, 0) = (5, 2, 0).
    EXPECT_EQ(rig.real->transform().position(), (Vector3{5, 2, 0}));
    const Vector3 view = rig.real->transform().forward();
    // Look-at overrides the followed rotation, so the view runs from the camera to the player
    // instead of along the player's forward.
    EXPECT_NEAR(Vector3::angle(view, Vector3{10, 0, 0} - Vector3{5, 2, 0}), 0.0f, 0.05f);

    v->noiseAmplitudeGain = 2.0f;
    rig.world.runFrames(10);
    // Exact equality holds because the noise is applied to the rotation after the position is
    // settled.
    EXPECT_EQ(rig.real->transform().position(), (Vector3{5, 2, 0})) << "noise turns, it does not move";
    EXPECT_GT(Vector3::angle(rig.real->transform().forward(), view), 0.01f);
}

}  // namespace
}  // namespace engine

#include "engine/kits/shake/camera_shake.h"

namespace engine {
namespace {

TEST(KitsCameraDirector, ShakeRidesOnTopOfTheDirectedPoseWithoutDrift) {
    DirectorRig rig;
    rig.real->add<CameraShake>();
    rig.virtualAt({4, 1, 0}, 10);
    CameraShake::instance()->burst(1.0f, 6.0f, 0.0f, 0.5f);
    rig.world.runUntil(0.27);
    // Sampled while the burst still displaces the camera from the directed position.
    EXPECT_GT((rig.real->transform().position() - Vector3{4, 1, 0}).magnitude(), 1e-3f);
    rig.world.runUntil(2.0);
    // Exact equality shows that no shake offset has built up: the director rewrites the pose each
    // late frame.
    EXPECT_EQ(rig.real->transform().position(), (Vector3{4, 1, 0}));
}

}  // namespace
}  // namespace engine
