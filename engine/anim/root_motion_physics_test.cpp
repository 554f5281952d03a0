// Root motion through a character mover or a kinematic body.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

std::shared_ptr<const AnimControllerDef> walkForward() {
    ClipLibrary lib;
    std::string err;
    EXPECT_TRUE(lib.addJson("Walk", R"({"length":1,"loop":true,"rootMotion":{"velocity":[0,0,2]}})", err));
    return parseController("Walker", R"({"layers":[{"name":"B","states":[{"name":"W","clip":"Walk"}]}]})", lib, err);
}

void floor(float halfWidth) {
    Ref<SceneObject> f = SceneObject::create("Floor");
    f->transform().setPosition({0, -0.5f, 0});
    f->add<BoxCollider>().setSize({2 * halfWidth, 1, 20});
}

TEST(AnimRootMotionPhysics, ACharacterWalksOffALedgeAndFalls) {
    test::World world;
    floor(2.0f);   // the ledge is at x = 2
    Ref<SceneObject> hero = world.spawnObject("Hero");
    hero->transform().setPosition({0, 0.1f, 0});
    hero->transform().setEuler({0, 90, 0});   // walking towards +x
    hero->add<CharacterMover>().setCenter({0, 1, 0});
    Animator& anim = hero->add<Animator>();
    anim.setController(walkForward());
    anim.setRootMotion(true);
    world.runFrames(31);   // 0.5 s on the floor
    EXPECT_NEAR(hero->transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(hero->transform().position().y, 0.08f, 0.03f);   // settled on the floor, not sinking
    // The capsule (radius 0.5) leaves the ledge at x = 2.5, 1.25 s after the start.
    world.runFrames(45);
    const float y1 = hero->transform().position().y;
    world.runFrames(45);
    const Vector3 p = hero->transform().position();
    EXPECT_GT(p.x, 3.9f);   // it kept walking while falling
    EXPECT_LT(y1, 0.0f);
    // Gravity accumulates: the second 0.75 s drops well over twice as far as the first ~0.3 s.
    EXPECT_LT(p.y, -3.0f);
    EXPECT_GT(y1 - p.y, 2.0f * (0.08f - y1));
}

TEST(AnimRootMotionPhysics, AKinematicBodyIsMovedThroughTheBody) {
    test::World world;
    Ref<SceneObject> lift = world.spawnObject("Platform");
    lift->add<BoxCollider>();
    RigidBody& body = lift->add<RigidBody>();
    body.setKinematic(true);
    Animator& anim = lift->add<Animator>();
    anim.setController(walkForward());
    anim.setRootMotion(true);
    world.runFrames(61);   // 1 s of motion after the zero-length first frame
    world.runFrames(2);    // each moveTo lands in the next physics step
    EXPECT_NEAR(body.position().z, 2.0f + 2.0f * 2.0f / 60.0f, 0.1f);
    EXPECT_NEAR(body.position().x, 0.0f, 1e-4f);
    // The transform is where the last step took the body, one frame's move behind its target.
    EXPECT_NEAR(lift->transform().position().z, body.position().z - 2.0f / 60.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
