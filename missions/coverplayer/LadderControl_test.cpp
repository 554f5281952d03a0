#include "missions/coverplayer/LadderControl.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/LaddeTriggers.h"
#include "missions/testing/CoverScene.h"

namespace ladder_control_test {

using cover_test::CoverScene;
using engine::Vector3;

// A ladder just ahead of the player's start: its climbing line at (0.3, 0, 1), turned 20 degrees,
// a foot trigger round the start and a top trigger from 3 m up. The triggers carry kinematic bodies, as trigger volumes that watch a body
// without one must.
struct Ladder {
    engine::Ref<engine::Transform> line;
    engine::Ref<LaddeTriggers> foot, top;
};

engine::Ref<LaddeTriggers> ladderTrigger(CoverScene& s, const char* name, Vector3 centre, bool starter,
                                         engine::Transform& line) {
    engine::Ref<engine::SceneObject> o = s.world.spawnObject(name);
    o->transform().setPosition(centre);
    o->setLayer(2);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({1.6f, 0.8f, 1.6f});
    box.setTrigger(true);
    o->add<engine::RigidBody>().setKinematic(true);
    auto& trigger = o->add<LaddeTriggers>();
    trigger.Starter = starter;
    trigger.LadderPos = line;
    return trigger;
}

Ladder buildLadder(CoverScene& s) {
    Ladder l;
    engine::Ref<engine::SceneObject> line = s.world.spawnObject("LadderLine");
    line->transform().setPositionAndRotation({0.3f, 0.0f, 1.0f}, engine::Quaternion::fromEuler(0.0f, 20.0f, 0.0f));
    l.line = line->transform();
    l.foot = ladderTrigger(s, "LadderFoot", {0.0f, 0.9f, 0.0f}, true, *l.line);
    l.top = ladderTrigger(s, "LadderTop", {0.3f, 3.4f, 1.0f}, false, *l.line);
    return l;
}

void pressInteract(CoverScene& s) {
    CoverScene::press(engine::Key::F);
    s.frame();
    CoverScene::release(engine::Key::F);
    s.frame();
}

// "Interact" inside the foot trigger puts the player on the ladder: held on its line (its own
// height kept) facing along it, the climbing clip carries him up with root motion, and the top
// trigger takes him off with "LadderExit".
TEST(LadderControl, EnterClimbAndExit) {
    Ladder ladder;
    CoverScene s("CoverRifleLevel", [&](CoverScene& scene) { ladder = buildLadder(scene); });
    s.animator().setRootMotion(true);
    LadderControl& climber = *s.player().find<LadderControl>();
    s.frames(2);  // the foot trigger sees the player
    pressInteract(s);
    ASSERT_TRUE(climber.isClimbing);
    EXPECT_EQ(climber.LadderPos.get(), ladder.line.get());
    s.frames(10);
    EXPECT_TRUE(s.inState("LadderClimb"));
    const Vector3 at = s.player().transform().position();
    EXPECT_NEAR(at.x, 0.3f, 1e-3f);
    EXPECT_NEAR(at.z, 1.0f, 1e-3f);
    EXPECT_GT(at.y, 0.1f) << "the clip lifts him";
    EXPECT_NEAR(engine::Quaternion::angle(s.player().transform().rotation(), ladder.line->rotation()), 0.0f, 0.5f);

    for (int i = 0; i < 240 && climber.isClimbing; ++i) s.frame();
    EXPECT_FALSE(climber.isClimbing) << "the top trigger took him off";
    EXPECT_FALSE(climber.LadderPos);
    s.frames(8);
    EXPECT_TRUE(s.inState("LadderTop"));
    EXPECT_GT(s.player().transform().position().y, 1.2f);
}

// A second "Interact" while he climbs, still in the foot trigger, starts nothing new: once off
// at the top he stands there, not back in the climbing clip with no ladder to hold him.
TEST(LadderControl, ASecondPressWhileClimbingStartsNoSecondClimb) {
    CoverScene s("CoverRifleLevel", [](CoverScene& scene) { buildLadder(scene); });
    s.animator().setRootMotion(true);
    LadderControl& climber = *s.player().find<LadderControl>();
    s.frames(2);
    pressInteract(s);
    ASSERT_TRUE(climber.isClimbing);
    s.frames(12);
    ASSERT_TRUE(s.inState("LadderClimb"));
    pressInteract(s);
    for (int i = 0; i < 240 && climber.isClimbing; ++i) s.frame();
    ASSERT_FALSE(climber.isClimbing) << "the top trigger took him off";
    for (int i = 0; i < 240 && !s.inState("Idle"); ++i) s.frame();
    s.frames(30);
    EXPECT_TRUE(s.inState("Idle"));
    EXPECT_FALSE(s.inState("LadderClimb"));
}

// Without the press, or with the press outside the foot trigger, nothing starts.
TEST(LadderControl, InteractStartsOnlyInsideTheFootTrigger) {
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        CoverScene s("CoverRifleLevel", [&](CoverScene& scene) {
            buildLadder(scene);
            if (!inside) scene.player().transform().setPosition({6.0f, 0.0f, 0.0f});
        });
        LadderControl& climber = *s.player().find<LadderControl>();
        s.frames(5);
        EXPECT_FALSE(climber.isClimbing) << "no press yet";
        pressInteract(s);
        EXPECT_EQ(climber.isClimbing, inside);
    }
}

// The top trigger ignores a character that is not climbing: walking into it fires no exit.
TEST(LadderControl, TheTopTriggerIgnoresACharacterNotClimbing) {
    CoverScene s("CoverRifleLevel", [](CoverScene& scene) { buildLadder(scene); });
    LadderControl& climber = *s.player().find<LadderControl>();
    s.player().transform().setPosition({0.3f, 2.6f, 1.0f});
    s.frames(3);
    EXPECT_FALSE(climber.isClimbing);
    EXPECT_TRUE(s.inState("Idle"));
}

// A vault at the foot of the ladder switches the body's capsule off while its clip plays, and a
// collider that is off leaves a trigger without an exit. The foot trigger must not keep him:
// carried out during the vault, or vaulting in place and then walking off, a later "Interact"
// away from the ladder does not put him on it.
TEST(LadderControl, AVaultAtTheFootDoesNotLeaveThePlayerOnTheLadder) {
    for (const bool carriedOut : {true, false}) {
        SCOPED_TRACE(carriedOut ? "carried out during the vault" : "vaulted in place, then walked off");
        CoverScene s("CoverRifleLevel", [](CoverScene& scene) {
            buildLadder(scene);
            engine::Ref<engine::SceneObject> wall = scene.world.spawnObject("Wall");
            wall->transform().setPosition({0.0f, 0.5f, 0.85f});
            wall->add<engine::BoxCollider>().setSize({2.0f, 1.0f, 0.5f});
            wall->setTag("Parkour");
        });
        LadderControl& climber = *s.player().find<LadderControl>();
        engine::CapsuleCollider& body = *s.player().find<engine::CapsuleCollider>();
        s.frames(2);  // the foot trigger sees the player
        CoverScene::press(engine::Key::B);
        s.frame();
        CoverScene::release(engine::Key::B);
        s.frames(10);
        ASSERT_TRUE(s.inState("Vault1"));
        ASSERT_FALSE(body.enabled()) << "the vault's clip switches the capsule off";
        if (carriedOut) s.player().transform().setPosition({6.0f, 0.0f, 0.0f});
        for (int i = 0; i < 120 && !body.enabled(); ++i) s.frame();
        ASSERT_TRUE(body.enabled()) << "the vault is over";
        if (!carriedOut) {
            s.player().transform().setPosition({6.0f, 0.0f, 0.0f});
            s.frames(3);
        }
        pressInteract(s);
        EXPECT_FALSE(climber.isClimbing) << "he is 6 m from the ladder";
    }
}

// A foot trigger switched off while the player stands in it sees no exit either: switched on
// again after he has walked off, it does not put him on the ladder.
TEST(LadderControl, AFootTriggerSwitchedOffForgetsWhoStoodInIt) {
    Ladder ladder;
    CoverScene s("CoverRifleLevel", [&](CoverScene& scene) { ladder = buildLadder(scene); });
    LadderControl& climber = *s.player().find<LadderControl>();
    s.frames(2);
    ladder.foot->object().setActive(false);
    s.player().transform().setPosition({6.0f, 0.0f, 0.0f});
    s.frames(2);
    ladder.foot->object().setActive(true);
    s.frames(2);
    pressInteract(s);
    EXPECT_FALSE(climber.isClimbing) << "he is 6 m from the ladder";
}

// A climber who dies lets go of the ladder.
TEST(LadderControl, ADeadClimberStopsClimbing) {
    CoverScene s("CoverRifleLevel", [](CoverScene& scene) { buildLadder(scene); });
    LadderControl& climber = *s.player().find<LadderControl>();
    s.frames(2);
    pressInteract(s);
    ASSERT_TRUE(climber.isClimbing);
    s.health().Takedamage(500.0f);
    s.frames(2);
    EXPECT_FALSE(climber.isClimbing);
}

}  // namespace ladder_control_test
