#include "missions/coverplayer/CoverSystemControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "content/templates/CoverRig.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;
using engine::Vector3;

// The range: a full-height wall (x -1.5..1.5, 3 m high) and a low box (x 8.5..11.5, 1.2 m high),
// both with their faces at z = 5 towards the player, who starts at the origin facing +z. The
// rig's forward probe starts 0.35 m ahead of the player at 0.9 m, its upper probe at 1.5 m, its
// edge probes 0.45 m to either side.
constexpr float coverRangeFace = 5.0f;
constexpr float coverRangeNear = 3.6f;  // 1.4 m from the face: a close call, edge probes in reach
const Vector3 coverRangeWallPoint{0.0f, 0.9f, coverRangeFace};

engine::Ref<engine::SceneObject> coverRangeSurface(const char* name, Vector3 centre, Vector3 size) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
    o->transform().setPosition(centre);
    o->setLayer(cover_content::coverLayer);
    o->add<engine::BoxCollider>().setSize(size);
    return o;
}

// The cover scene with the range's surfaces; the input hub reads input but leaves AnimStates to
// the test, so a test sets speed, sprint and aiming itself.
struct CoverRange {
    explicit CoverRange(const char* level = "CoverRifleLevel",
                        const std::function<void(CoverScene&)>& beforeStart = {})
        : s(level, [&](CoverScene& scene) {
              wall = coverRangeSurface("Wall", {0.0f, 1.5f, coverRangeFace + 0.2f}, {3.0f, 3.0f, 0.4f});
              coverRangeSurface("LowBox", {10.0f, 0.6f, coverRangeFace + 0.2f}, {3.0f, 1.2f, 0.4f});
              scene.input().AssignInput = false;
              scene.compassByHand();  // the body turns only as the cover system turns it
              if (beforeStart) beforeStart(scene);
          }) {}

    void standAt(float x, float z, float yaw = 0.0f) const {
        s.player().transform().setPositionAndRotation({x, 0.0f, z}, engine::Quaternion::fromEuler(0.0f, yaw, 0.0f));
    }
    // One press of "TakeCover" (the C key): pressed for a frame, then let go for a frame.
    void pressTakeCover() {
        CoverScene::press(engine::Key::C);
        s.frame();
        CoverScene::release(engine::Key::C);
        s.frame();
    }
    CoverSystemControl& cover() const { return s.cover(); }
    float yaw() const { return s.player().transform().rotation().eulerAngles().y; }

    engine::Ref<engine::SceneObject> wall;
    CoverScene s;
};

// The forward probe reaches as far as its current length: the walking length, or the sprint
// length while running forward at cover; a press with nothing in reach does nothing, and the
// close call is judged from the player's own position.
TEST(CoverSystemControl, TakeCoverFindsTheSurfaceWithinTheProbeLength) {
    struct Row {
        const char* name;
        float z;
        bool sprint;
        float speed;
        bool cover;
        bool closeCall;
    };
    for (const Row& r : {Row{"walking, wall 3.65 m ahead of the probe", 1.0f, false, 0.0f, true, false},
                         Row{"walking, wall 4.15 m ahead: out of reach", 0.5f, false, 0.0f, false, false},
                         Row{"sprinting forward reaches 5 m", 0.5f, true, 1.0f, true, false},
                         Row{"sprinting backwards keeps 4 m", 0.5f, true, -1.0f, false, false},
                         Row{"beyond the sprint probe", -0.8f, true, 1.0f, false, false},
                         Row{"close to the wall", coverRangeNear, false, 0.0f, true, true}}) {
        SCOPED_TRACE(r.name);
        CoverRange range;
        range.standAt(0.0f, r.z);
        range.s.states().Sprint = r.sprint;
        range.s.states().Speed = r.speed;
        range.s.frame();  // the probe length follows the sprint from the next frame
        range.pressTakeCover();
        CoverSystemControl& cover = range.cover();
        EXPECT_EQ(cover.Cover, r.cover);
        EXPECT_EQ(range.s.states().InCover, r.cover);
        EXPECT_EQ(cover.CloseCall, r.closeCall);
    }
}

// The sprint probe lasts until the slide into cover is done: a close call ends it at once, the
// slide's own event ends it too, and leaving cover brings it back.
TEST(CoverSystemControl, SprintProbeLastsUntilTheSlideIsDone) {
    CoverRange range;
    CoverSystemControl& cover = range.cover();
    AnimStates& states = range.s.states();
    EXPECT_FLOAT_EQ(cover.cvrddetectordefault, 4.0f);
    states.Sprint = true;
    states.Speed = 1.0f;
    range.s.frame();
    EXPECT_FLOAT_EQ(cover.cvrdtector, 5.0f);

    range.standAt(0.0f, coverRangeNear);
    range.pressTakeCover();
    ASSERT_TRUE(cover.Cover);
    EXPECT_TRUE(cover.doneSlidin);
    EXPECT_FLOAT_EQ(cover.cvrdtector, 4.0f);

    range.pressTakeCover();  // out again
    ASSERT_FALSE(cover.Cover);
    EXPECT_FALSE(cover.doneSlidin);
    EXPECT_FLOAT_EQ(cover.cvrdtector, 5.0f);

    range.standAt(0.0f, 1.0f);  // far enough for no close call
    range.pressTakeCover();
    ASSERT_TRUE(cover.Cover);
    EXPECT_FALSE(cover.CloseCall);
    EXPECT_FLOAT_EQ(cover.cvrdtector, 5.0f);
    cover.DonePSlidin();
    range.s.frame();
    EXPECT_FLOAT_EQ(cover.cvrdtector, 4.0f);
}

// In cover the upper probe tells a wall from a low box, and the side probes find the open edge
// at the end of the wall.
TEST(CoverSystemControl, EdgeProbesTellFullHeightAndOpenEdges) {
    struct Row {
        const char* name;
        float x;
        bool full, outLeft, outRight;
    };
    for (const Row& r : {Row{"middle of the wall", 0.0f, true, false, false},
                         Row{"right end of the wall", 1.2f, true, false, true},
                         Row{"left end of the wall", -1.2f, true, true, false},
                         Row{"middle of the low box", 10.0f, false, false, false}}) {
        SCOPED_TRACE(r.name);
        CoverRange range;
        range.standAt(r.x, coverRangeNear);
        range.pressTakeCover();
        CoverSystemControl& cover = range.cover();
        ASSERT_TRUE(cover.Cover);
        EXPECT_EQ(cover.CoverFull, r.full);
        EXPECT_EQ(range.s.animator().getBool("CoverFull"), r.full);
        EXPECT_EQ(cover.CoverOutLeft, r.outLeft);
        EXPECT_EQ(cover.CoverOutRight, r.outRight);

        range.pressTakeCover();  // leaving clears every flag
        EXPECT_FALSE(cover.Cover);
        EXPECT_FALSE(cover.CoverFull);
        EXPECT_FALSE(cover.CoverOutLeft);
        EXPECT_FALSE(cover.CoverOutRight);
        EXPECT_FALSE(range.s.animator().getBool("CoverFull"));
    }
}

// The button toggles; the first frame of each cover starts the slide once; cover ends when the
// surface is gone, on a vault above 0.8 and on a backward sprint.
TEST(CoverSystemControl, ToggleSlideAndWhatEndsCover) {
    CoverRange range;
    CoverSystemControl& cover = range.cover();
    range.standAt(0.0f, coverRangeNear);
    range.pressTakeCover();
    ASSERT_TRUE(cover.Cover);
    EXPECT_TRUE(cover.CoverDhukse);
    range.s.frames(8);  // the slide's 0.1 s blend
    EXPECT_TRUE(range.s.inState("SlideRHS"));
    range.s.frames(60);
    EXPECT_TRUE(range.s.inState("Idle"));  // the slide played once and is not started again
    EXPECT_TRUE(cover.Cover);

    range.pressTakeCover();
    EXPECT_FALSE(cover.Cover);
    EXPECT_FALSE(cover.CoverDhukse);
    EXPECT_FALSE(range.s.states().InCover);

    struct Row {
        const char* name;
        std::function<void(CoverRange&)> loseIt;
    };
    for (const Row& r : {Row{"the surface is gone", [](CoverRange& c) { c.wall->setActive(false); }},
                         Row{"sprinting backwards",
                             [](CoverRange& c) {
                                 c.s.states().Sprint = true;
                                 c.s.states().Speed = -1.0f;
                             }},
                         Row{"parkour above 0.8", [](CoverRange& c) { c.s.animator().fire("TestParkour"); }}}) {
        SCOPED_TRACE(r.name);
        CoverRange lose;
        lose.standAt(0.0f, coverRangeNear);
        lose.pressTakeCover();
        lose.s.frames(60);  // the slide is over
        ASSERT_TRUE(lose.cover().Cover);
        r.loseIt(lose);
        lose.s.frames(3);  // AnimStates hears of a cover lost after the probe a frame later
        EXPECT_FALSE(lose.cover().Cover);
        EXPECT_FALSE(lose.cover().CoverDhukse);
        EXPECT_FALSE(lose.s.states().InCover);
    }
}

// In cover the body turns to face the surface, a little each frame, unless the player aims.
TEST(CoverSystemControl, InCoverTheBodyTurnsToFaceTheSurface) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "not aiming");
        CoverRange range;
        range.s.states().Aiming = aiming;
        range.standAt(0.0f, coverRangeNear, 20.0f);
        range.pressTakeCover();
        ASSERT_TRUE(range.cover().Cover);
        const float early = range.yaw();
        range.s.frames(60);
        EXPECT_NEAR(range.cover().Coverhit.normal.z, -1.0f, 1e-4f);
        if (aiming) {
            EXPECT_NEAR(range.yaw(), 20.0f, 1e-3f);
        } else {
            EXPECT_LT(early, 19.0f);
            EXPECT_GT(early, 10.0f);  // frame time × 8 of the way per frame, not a snap
            EXPECT_NEAR(range.yaw(), 0.0f, 0.5f);
        }
    }
}

// A player dying in cover leaves it in that frame, with its full-height flag, and a dead player
// cannot take cover.
TEST(CoverSystemControl, DeathClearsCoverAndFullHeightTogether) {
    CoverRange range;
    CoverSystemControl& cover = range.cover();
    range.standAt(0.0f, coverRangeNear);
    range.pressTakeCover();
    ASSERT_TRUE(cover.Cover);
    ASSERT_TRUE(cover.CoverFull);
    range.s.health().Takedamage(500.0f);
    for (int frame = 0; frame < 3; ++frame) {
        range.s.frame();
        EXPECT_EQ(cover.Cover, cover.CoverFull) << "frame " << frame;
    }
    EXPECT_FALSE(range.s.health().alive);
    EXPECT_FALSE(cover.Cover);
    EXPECT_FALSE(range.s.states().InCover);
    range.pressTakeCover();
    EXPECT_FALSE(cover.Cover);
}

// On a sniper level the component does nothing at all.
TEST(CoverSystemControl, SniperLevelsSwitchCoverOff) {
    CoverRange range("CoverSniperLevel");
    range.s.states().InCover = true;  // a start value it must keep
    range.standAt(0.0f, coverRangeNear);
    range.pressTakeCover();
    EXPECT_FALSE(range.cover().Cover);
    EXPECT_TRUE(range.s.states().InCover);
    EXPECT_FALSE(range.s.inState("SlideRHS"));
}

// Scripted cover: in, with "CloseCCall" at once and the root motion off 2 s later; out, with the
// exit animation, the scripted walk held back for `coverExitTime` and the root motion back on.
TEST(CoverSystemControl, ScriptedCoverInAndOut) {
    CoverRange range;
    CoverSystemControl& cover = range.cover();
    engine::Animator& animator = range.s.animator();
    animator.setRootMotion(true);
    range.standAt(0.0f, coverRangeNear);
    cover.TriggerAutoCoer(true);
    EXPECT_TRUE(cover.Cover);
    EXPECT_TRUE(animator.getBool("CloseCCall"));
    range.s.frame();
    EXPECT_TRUE(range.s.states().InCover);
    range.s.world.runUntil(engine::unscaledTime() + 1.9);
    EXPECT_TRUE(animator.rootMotion());
    range.s.world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_FALSE(animator.rootMotion());
    EXPECT_TRUE(cover.Cover);

    cover.coverExitTime = 0.5f;
    cover.TriggerAutoCoer(false);
    EXPECT_FALSE(cover.Cover);
    EXPECT_FALSE(cover.exitedFromCover);
    range.s.frame();
    EXPECT_TRUE(animator.rootMotion());
    EXPECT_FALSE(range.s.states().InCover);
    range.s.frames(10);
    EXPECT_TRUE(range.s.inState("CoverExit"));
    range.s.world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_FALSE(cover.exitedFromCover);
    range.s.world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_TRUE(cover.exitedFromCover);
}

// A scripted exit before the entry's root-motion switch-off is due leaves the root motion on:
// the player walks out of cover, not frozen in it, whether the exit comes in the entry's own
// frame or a second later.
TEST(CoverSystemControl, AScriptedExitBeforeTheSwitchOffKeepsTheRootMotion) {
    for (const double exitAfter : {0.0, 1.0}) {
        SCOPED_TRACE(exitAfter);
        CoverRange range;
        CoverSystemControl& cover = range.cover();
        engine::Animator& animator = range.s.animator();
        range.standAt(0.0f, coverRangeNear);
        cover.TriggerAutoCoer(true);
        if (exitAfter > 0.0) range.s.world.runUntil(engine::unscaledTime() + exitAfter);
        cover.TriggerAutoCoer(false);
        range.s.world.runUntil(engine::unscaledTime() + 2.5);
        EXPECT_FALSE(cover.Cover);
        EXPECT_TRUE(animator.rootMotion());
    }
}

// While the slide into cover plays, a humanoid's right foot is walked onto the cover point by
// the middle of the clip; a rig without a foot stays where it is.
TEST(CoverSystemControl, SlideMatchesTheRightFootToTheCoverPoint) {
    for (bool humanoid : {true, false}) {
        SCOPED_TRACE(humanoid ? "humanoid" : "no bone map");
        CoverRange range("CoverRifleLevel", [&](CoverScene& scene) {
            if (!humanoid) return;
            cover_content::part("RightFoot", scene.player(), {0.15f, 0.05f, 0.6f});
            std::string error;
            std::optional<engine::BoneMap> bones = engine::BoneMap::parse(R"({"RightFoot": "RightFoot"})", error);
            ASSERT_TRUE(bones) << error;
            scene.player().find<engine::Animator>()->setBoneMap(*bones);
        });
        range.standAt(0.0f, coverRangeNear);
        range.pressTakeCover();
        ASSERT_TRUE(range.cover().Cover);
        range.s.frames(8);
        ASSERT_TRUE(range.s.inState("SlideRHS"));
        range.s.frames(24);  // past half the 0.6 s slide
        if (humanoid) {
            const engine::Transform* foot = range.s.animator().bone(engine::HumanBone::RightFoot);
            ASSERT_TRUE(foot);
            EXPECT_NEAR(Vector3::distance(foot->position(), coverRangeWallPoint), 0.0f, 1e-3f);
        } else {
            EXPECT_NEAR(Vector3::distance(range.s.player().transform().position(), {0.0f, 0.0f, coverRangeNear}), 0.0f,
                        1e-4f);
        }
    }
}

}  // namespace
