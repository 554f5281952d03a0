#include "missions/coverplayer/IKControl.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;
using engine::IkGoal;

IKControl& ikControlOf(const CoverScene& s) { return *s.player().find<IKControl>(); }

float ikControlPositionWeight(CoverScene& s, IkGoal goal) { return s.animator().ikPositionWeight(goal); }
float ikControlRotationWeight(CoverScene& s, IkGoal goal) { return s.animator().ikRotationWeight(goal); }

// A look target 5 m ahead of the player, at head height.
engine::Ref<engine::Transform> ikControlLookTarget() {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("LookTarget");
    o->transform().setPosition({0.0f, 1.7f, 5.0f});
    return o->transform();
}

// With the hands on the gun, both hands reach their targets at full weight and the head looks
// towards the look target at 0.3.
TEST(IKControl, ActiveHandsTakeTheirTargetsAndTheHeadLooks) {
    CoverScene s;
    IKControl& ik = ikControlOf(s);
    EXPECT_EQ(ik.animator.get(), &s.animator());
    ik.lookObj = ikControlLookTarget();
    s.frame();
    ASSERT_TRUE(ik.ikActive);
    ASSERT_TRUE(ik.rightHandObj && ik.leftHandObj) << "the weapon hub hands the gun's grips over";
    for (IkGoal goal : {IkGoal::RightHand, IkGoal::LeftHand}) {
        EXPECT_FLOAT_EQ(ikControlPositionWeight(s, goal), 1.0f);
        EXPECT_FLOAT_EQ(ikControlRotationWeight(s, goal), 1.0f);
    }
    EXPECT_EQ(s.animator().ikPosition(IkGoal::RightHand), ik.rightHandObj->position());
    EXPECT_EQ(s.animator().ikPosition(IkGoal::LeftHand), ik.leftHandObj->position());
    EXPECT_FLOAT_EQ(s.animator().lookAtWeight(), 0.3f);
    EXPECT_EQ(s.animator().lookAtPosition(), (engine::Vector3{0.0f, 1.7f, 5.0f}));
}

// A hand switched off, or without a target, keeps the goal weights it had; the others still reach.
TEST(IKControl, AHandSwitchedOffOrWithoutTargetIsLeftAlone) {
    struct Case {
        const char* name;
        IkGoal off, on;
    };
    for (const Case& c : {Case{"right hand off", IkGoal::RightHand, IkGoal::LeftHand},
                          Case{"left hand off", IkGoal::LeftHand, IkGoal::RightHand}}) {
        SCOPED_TRACE(c.name);
        CoverScene s;
        IKControl& ik = ikControlOf(s);
        (c.off == IkGoal::RightHand ? ik.ikRightHandActive : ik.ikLeftHandActive) = false;
        s.animator().setIkPositionWeight(c.off, 0.25f);
        s.frame();
        EXPECT_FLOAT_EQ(ikControlPositionWeight(s, c.off), 0.25f);
        EXPECT_FLOAT_EQ(ikControlPositionWeight(s, c.on), 1.0f);
    }
    CoverScene s;
    s.weapons().setEnabled(false);  // it would hand the grips over again
    IKControl& ik = ikControlOf(s);
    ik.rightHandObj = {};
    ik.leftHandObj = {};
    for (IkGoal goal : {IkGoal::RightHand, IkGoal::LeftHand}) s.animator().setIkPositionWeight(goal, 0.25f);
    s.animator().setLookAtWeight(0.6f);
    s.frame();
    ASSERT_TRUE(ik.ikActive);
    for (IkGoal goal : {IkGoal::RightHand, IkGoal::LeftHand}) EXPECT_FLOAT_EQ(ikControlPositionWeight(s, goal), 0.25f);
    EXPECT_FLOAT_EQ(s.animator().lookAtWeight(), 0.6f) << "no look target: the head is left alone";
}

// With the IK switched off (a busy animation plays, so the weapon hub lets go) the right hand and
// the head leave at once; the left hand keeps its last goal weights.
TEST(IKControl, OffReleasesTheRightHandAndTheHeadButNotTheLeftHand) {
    CoverScene s;
    IKControl& ik = ikControlOf(s);
    ik.lookObj = ikControlLookTarget();
    s.frame();
    ASSERT_FLOAT_EQ(ikControlPositionWeight(s, IkGoal::RightHand), 1.0f);
    ASSERT_FLOAT_EQ(s.animator().lookAtWeight(), 0.3f);

    s.animator().fire("TestParkour");  // "ParkourState" 1: the weapon hub switches the IK off
    s.frames(2);
    ASSERT_FALSE(ik.ikActive);
    EXPECT_FLOAT_EQ(ikControlPositionWeight(s, IkGoal::RightHand), 0.0f);
    EXPECT_FLOAT_EQ(ikControlRotationWeight(s, IkGoal::RightHand), 0.0f);
    EXPECT_FLOAT_EQ(s.animator().lookAtWeight(), 0.0f);
    EXPECT_FLOAT_EQ(ikControlPositionWeight(s, IkGoal::LeftHand), 1.0f);
    EXPECT_FLOAT_EQ(ikControlRotationWeight(s, IkGoal::LeftHand), 1.0f);
}

// Without an animator nothing happens, and nothing fails.
TEST(IKControl, WithoutAnAnimatorDoesNothing) {
    CoverScene s;
    IKControl& ik = ikControlOf(s);
    ik.animator = {};
    s.animator().setIkPositionWeight(IkGoal::RightHand, 0.4f);
    s.frame();
    EXPECT_FLOAT_EQ(ikControlPositionWeight(s, IkGoal::RightHand), 0.4f);
}

}  // namespace
