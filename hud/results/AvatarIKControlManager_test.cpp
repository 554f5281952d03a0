/*
 * Builds a podium avatar in code, switches it on and reads back what the pose component gave the
 * animator and the IK hands. The avatar stays inactive while it is assembled, because the pose is
 * chosen once, at start. One case forces each setting in turn, one repeats random starts to see
 * every outcome, and one gives an index with no setting behind it.
 */
#include "hud/results/AvatarIKControlManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "missions/coverplayer/IKControl.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Every setting carries values for both hands, even those it must not use, so a hand placed by
// mistake would show up in the checks.
AvatarIKSettings poseSetting(int animation, bool ik, bool both, bool leftOnly) {
    AvatarIKSettings s;
    s.animationID = animation;
    s.UseIk = ik;
    s.useBothHands = both;
    s.UseLeftHandOnly = leftOnly;
    s.leftHandIKValue = {-0.2f, 1.1f, 0.3f};
    s.lefthandRotation = {0.0f, 30.0f, 0.0f};
    s.rightHandIKValue = {0.2f, 1.0f, 0.35f};
    s.rightHandRotation = {10.0f, -20.0f, 0.0f};
    return s;
}

// A podium avatar with the podium controller, IK and two hand targets, inactive until posed.
struct PodiumAvatar {
    // Declared first so that it is destroyed after the references to its objects.
    engine::test::World world;
    Ref<SceneObject> avatar, left, right;
    Ref<AvatarIKControlManager> pose;
    Ref<IKControl> ik;
    Ref<engine::Animator> animator;

    PodiumAvatar() {
        avatar = SceneObject::create("Avatar");
        // Keeps onStart from running before the settings and targets below are in place.
        avatar->setActive(false);
        Ref<SceneObject> model = SceneObject::create("Model", *avatar);
        animator = model->add<engine::Animator>();
        animator->setController("PodiumAvatar");
        ik = avatar->add<IKControl>();
        left = SceneObject::create("LeftHandTarget", *avatar);
        right = SceneObject::create("RightHandTarget", *avatar);
        ik->leftHandObj = left->transform();
        ik->rightHandObj = right->transform();
        pose = avatar->add<AvatarIKControlManager>();
        pose->IKComponent = ik;
        // Animation numbers run one ahead of the list positions: setting 0 plays 1 and setting 3
        // plays 4.
        pose->avatarSettings = {poseSetting(1, false, false, false), poseSetting(2, true, true, false),
                                poseSetting(3, true, false, true), poseSetting(4, true, false, false)};
    }
    void start(int testing) {
        // The test choice must be set before the avatar is switched on, since onStart reads it
        // once.
        pose->isTesting = true;
        pose->testingID = testing;
        avatar->setActive(true);
        world.frame();
    }
};

}  // namespace

// Each setting's IK: none, both hands placed, the left alone (the right target dropped), the
// right alone (the left dropped).
TEST(AvatarIKControlManager, TheChosenSettingPlacesTheHandsItUses) {
    struct Case {
        int id;
        // Kept means the IK component still refers to the target; placed means the target object
        // was moved to the setting's position.
        bool ikActive, leftKept, rightKept, leftPlaced, rightPlaced;
    };
    for (const Case& c : {Case{0, false, true, true, false, false}, Case{1, true, true, true, true, true},
                          Case{2, true, true, false, true, false}, Case{3, true, false, true, false, true}}) {
        SCOPED_TRACE(c.id);
        PodiumAvatar a;
        a.start(c.id);
        EXPECT_EQ(a.pose->randomSettings, c.id);
        EXPECT_EQ(a.pose->AnimatorComponent.get(), a.animator.get());
        // The animation is the position plus one, so this would catch the index being sent in
        // place of animationID.
        EXPECT_EQ(a.animator->getInt("AnimState"), c.id + 1);
        EXPECT_EQ(a.ik->ikActive, c.ikActive);
        EXPECT_EQ(static_cast<bool>(a.ik->leftHandObj), c.leftKept);
        EXPECT_EQ(static_cast<bool>(a.ik->rightHandObj), c.rightKept);
        // Comparing the match with the flag checks both ways: a used hand must be at the setting's
        // position and an unused one must not.
        EXPECT_EQ(a.left->transform().localPosition() == (Vector3{-0.2f, 1.1f, 0.3f}), c.leftPlaced);
        EXPECT_EQ(a.right->transform().localPosition() == (Vector3{0.2f, 1.0f, 0.35f}), c.rightPlaced);
        if (c.rightPlaced) {
            // The angle may be read back as -20 or as 340. Adding 360 and taking the remainder
            // turns both into 340: -20 + 360 = 340, and 340 + 360 = 700 leaves 340.
            EXPECT_NEAR(std::fmod(a.right->transform().localEuler().y + 360.0f, 360.0f), 340.0f, 1e-3f);
        }
    }
}

// Untested avatars draw their setting, face-turn speed and head animation at random, in range.
TEST(AvatarIKControlManager, ARandomPoseDrawsEverySettingWithinItsRanges) {
    std::set<int> settings, heads;
    for (int i = 0; i < 40; ++i) {
        PodiumAvatar a;
        a.world.frame();
        // Throws away i draws, so each pass takes its pose from a different point of the random
        // sequence.
        for (int skip = 0; skip < i; ++skip) engine::Random::range(0, 2);
        a.avatar->setActive(true);
        a.world.frame();
        const int chosen = a.pose->randomSettings;
        ASSERT_GE(chosen, 0);
        ASSERT_LT(chosen, 4);
        settings.insert(chosen);
        // Ties the animation to the setting that was recorded, so the two cannot come from
        // separate draws.
        EXPECT_EQ(a.animator->getInt("AnimState"), chosen + 1);
        const float turn = a.animator->getFloat("FaceRotationSpeed");
        EXPECT_GE(turn, 0.3f);
        EXPECT_LE(turn, 1.35f);
        heads.insert(a.animator->getInt("HeadAnimState"));
    }
    // Forty passes must between them reach all four settings and both head animations, while the
    // checks in the loop keep each draw inside its range.
    EXPECT_EQ(settings.size(), 4u);
    EXPECT_EQ(heads, (std::set<int>{1, 2}));
}

TEST(AvatarIKControlManager, ASettingOutsideTheListLeavesThePoseWithALine) {
    for (const bool testing : {true, false}) {
        SCOPED_TRACE(testing ? "a test setting beyond the list" : "no settings");
        PodiumAvatar a;
        engine::LogCapture log;
        if (testing) {
            // The four settings are numbered 0 to 3, so 4 is the first index past the end.
            a.start(4);
        } else {
            // Here isTesting stays false, so the random branch meets an empty list and falls back
            // to index 0, which is refused too.
            a.pose->avatarSettings.clear();
            a.avatar->setActive(true);
            a.world.frame();
        }
        EXPECT_EQ(a.pose->randomSettings, -1);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no avatar setting"), 1);
        // The refusal comes before any IK work, so both hand targets are still attached.
        EXPECT_TRUE(a.ik->leftHandObj);
        EXPECT_TRUE(a.ik->rightHandObj);
    }
}
