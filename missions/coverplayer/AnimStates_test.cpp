#include "missions/coverplayer/AnimStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/ParkourDetecter.h"
#include "missions/testing/CoverScene.h"

namespace anim_states_test {

using cover_test::CoverScene;
using engine::Vector3;

// An obstacle across the player's way, its near face 0.6 m ahead of the player (who stands at the
// origin facing +z), from `bottom` to `top` metres high.
engine::Ref<engine::SceneObject> obstacle(CoverScene& s, const char* tag, float bottom, float top) {
    engine::Ref<engine::SceneObject> o = s.world.spawnObject("Obstacle");
    o->transform().setPosition({0.0f, (bottom + top) * 0.5f, 0.85f});
    o->add<engine::BoxCollider>().setSize({2.0f, top - bottom, 0.5f});
    if (tag) o->setTag(tag);
    return o;
}

// One press of "Climb" (the B key), let go the frame after.
void pressClimb(CoverScene& s) {
    CoverScene::press(engine::Key::B);
    s.frame();
    CoverScene::release(engine::Key::B);
}

// "Climb" near an obstacle tagged "Parkour": a low one (under the top probe at 1.5 m) is vaulted,
// a high one climbed, with the match point on the obstacle's top; an obstacle that only the top
// probe meets, or one without the tag, gives neither. The findings last for the frame of the press.
TEST(AnimStates, ClimbDecidesVaultOrClimbFromTheObstaclesHeight) {
    struct Row {
        const char* name;
        const char* tag;
        float bottom, top;
        bool vault, climb;
        const char* state;  // the base layer's state a little later
    };
    const Row rows[] = {
        {"low", "Parkour", 0.0f, 1.0f, true, false, "Vault1"},
        {"high", "Parkour", 0.0f, 2.2f, false, true, "Climb"},
        {"high only", "Parkour", 1.2f, 2.2f, false, false, "Idle"},
        {"untagged low", nullptr, 0.0f, 1.0f, false, false, "Idle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CoverScene s("CoverRifleLevel", [&](CoverScene& scene) { obstacle(scene, r.tag, r.bottom, r.top); });
        AnimStates& states = s.states();
        pressClimb(s);
        EXPECT_EQ(states.Vaulting, r.vault);
        EXPECT_EQ(states.Climbing, r.climb);
        EXPECT_EQ(s.animator().getBool("Vault"), r.vault);
        EXPECT_EQ(s.animator().getBool("Climb"), r.climb);
        if (r.vault || r.climb) {
            EXPECT_NEAR(states.m_Target.y, r.top + 0.1f, 1e-4f);
        }
        s.frame();
        EXPECT_FALSE(states.Vaulting || states.Climbing) << "the press is over";
        s.frames(8);
        EXPECT_TRUE(s.inState(r.state));
    }
}

// Once a parkour clip plays ("ParkourState" above 0) another press decides nothing.
TEST(AnimStates, NoNewDecisionWhileAParkourClipPlays) {
    CoverScene s("CoverRifleLevel", [](CoverScene& scene) { obstacle(scene, "Parkour", 0.0f, 1.0f); });
    pressClimb(s);
    s.frames(6);
    ASSERT_GT(s.animator().getFloat("ParkourState"), 0.0f);
    pressClimb(s);
    EXPECT_TRUE(s.states().PD_S->PLow);
    EXPECT_FALSE(s.states().Vaulting);
}

// The vault carries the player (with root motion on) up over a 1 m wall and down beyond it, and
// the capsule is off meanwhile so the wall does not hold it.
TEST(AnimStates, TheVaultCarriesThePlayerOverTheWall) {
    CoverScene s("CoverRifleLevel", [](CoverScene& scene) { obstacle(scene, "Parkour", 0.0f, 1.0f); });
    s.animator().setRootMotion(true);
    const float startZ = s.player().transform().position().z;
    pressClimb(s);
    float highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        s.frame();
        highest = std::max(highest, s.player().transform().position().y);
    }
    EXPECT_TRUE(s.inState("Idle"));
    EXPECT_GT(highest, 1.0f);
    EXPECT_GT(s.player().transform().position().z - startZ, 1.6f) << "beyond the wall's far face";
    EXPECT_NEAR(s.player().transform().position().y, 0.0f, 0.15f);
}

// The ground probe alone decides `Falling`, and with no character mover (as on the content
// player) the animator shows "Fall" with it.
TEST(AnimStates, TheGroundProbeDecidesFalling) {
    for (const bool seesFloor : {true, false}) {
        SCOPED_TRACE(seesFloor ? "probe on the floor" : "probe looking away from the floor");
        CoverScene s("CoverRifleLevel", [&](CoverScene& scene) {
            if (!seesFloor)
                scene.player().find<ParkourDetecter>()->ParkourDetectorJump->setLocalRotation(
                    engine::Quaternion::fromEuler(-90.0f, 0.0f, 0.0f));
        });
        s.frames(2);
        EXPECT_EQ(s.states().Falling, !seesFloor);
        EXPECT_EQ(s.animator().getBool("Fall"), !seesFloor);
    }
}

// The hub takes the camera's shoulder and shows firing only while firing is allowed.
TEST(AnimStates, ShoulderAndAllowedFireReachTheAnimator) {
    struct Row {
        CameraRig::Shoulder shoulder;
        bool allowFire, firing;
        bool rhs, fire;
    };
    const Row rows[] = {
        {CameraRig::Shoulder::Right, true, true, true, true},
        {CameraRig::Shoulder::Left, true, true, false, true},
        {CameraRig::Shoulder::Right, false, true, true, false},
        {CameraRig::Shoulder::Left, true, false, false, false},
    };
    CoverScene s;
    s.input().AssignInput = false;  // the test writes the flags
    for (const Row& r : rows) {
        s.rig().shoulder = r.shoulder;
        s.states().Firing = r.firing;
        s.limiter().setEnabled(false);
        s.states().allowFire = r.allowFire;
        s.frame();
        EXPECT_EQ(s.states().RHS, r.rhs);
        EXPECT_EQ(s.animator().getBool("RHS"), r.rhs);
        EXPECT_EQ(s.animator().getBool("Fire"), r.fire);
    }
}

// `ResignStates` copies the animator's bools back into the flags.
TEST(AnimStates, ResignStatesCopiesTheAnimatorsBoolsBack) {
    CoverScene s;
    s.input().AssignInput = false;
    AnimStates& states = s.states();
    states.Aiming = true;
    states.Fighting = true;
    s.frame();
    states.Aiming = states.Fighting = false;
    states.ResignStates();
    EXPECT_TRUE(states.Aiming);
    EXPECT_TRUE(states.Fighting);
}

// A dead cover player falls: the "Dead" state lays the body down. A respawn, or health given back
// (as a medic kit does), stands him up again.
TEST(AnimStates, ADeadPlayerLiesDownAndStandsUpWhenAliveAgain) {
    for (const bool respawn : {true, false}) {
        SCOPED_TRACE(respawn ? "respawn" : "health given back");
        CoverScene s;
        engine::Transform* body = s.player().transform().find("Model");
        ASSERT_NE(body, nullptr);
        s.health().Takedamage(150.0f);
        s.frames(70);
        EXPECT_TRUE(s.inState("Dead"));
        EXPECT_NEAR(body->localPosition().y, 0.3f, 0.02f);
        EXPECT_NEAR(engine::Quaternion::angle(body->localRotation(), engine::Quaternion::identity()), 90.0f, 1.0f);
        EXPECT_NEAR((body->rotation() * Vector3::up()).y, 0.0f, 0.02f) << "lying along the ground";
        if (respawn)
            s.health().Respawn();
        else
            s.health().GenerateHealth();
        s.frames(10);
        EXPECT_TRUE(s.inState("Idle"));
        EXPECT_NEAR(body->localPosition().y, 0.9f, 0.02f);
        EXPECT_NEAR(engine::Quaternion::angle(body->localRotation(), engine::Quaternion::identity()), 0.0f, 0.5f);
    }
}

}  // namespace anim_states_test
