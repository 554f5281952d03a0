/*
 * Drives the look through a CameraRig frame by frame and checks its angles, its pose, the cursor
 * and the colour filter. The tests set input and state directly on the rig's components, run
 * frames, then read the results. Tests that need an exact sensitivity first switch the sights off,
 * since these would overwrite it. The start-up tests change the store, the selection or the links
 * before the first frame, because onStart reads them then.
 */
#include "player/SmoothMouseLook.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/math/quaternion.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_content.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/testing/CameraRig.h"

using engine::test::linesWith;

namespace {

using player_test::CameraRig;

using player_test::yawOf;

// The sights set the sensitivity in force every frame; these tests set it by hand instead.
void lookAlone(CameraRig& rig) { rig.sights->setEnabled(false); }

// The expected turn per frame is input * sensitivity * scale, so half speed gives 1 * 4 * 0.5 = 2
// degrees and 6 after three frames.
TEST(SmoothMouseLook, InputTurnsByTheSensitivityAndTheTimeScale) {
    struct Case {
        const char* name;
        float lookX, lookY, scale;
        bool dzAiming, invert;
        float yawPerFrame, pitchPerFrame;
    };
    const Case cases[] = {
        {"yaw", 1, 0, 1, false, false, 4, 0},
        {"half speed", 1, 0, 0.5f, false, false, 2, 0},
        {"pitch up", 0, 1, 1, false, false, 0, 4},
        {"inverted pitch goes down", 0, 1, 1, false, true, 0, -4},
        {"dead-zone aiming holds the view", 1, 1, 1, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig;
        lookAlone(rig);
        rig.look->sensitivityAmt = 4.0f;
        rig.look->dzAiming = c.dzAiming;
        rig.look->invertVerticalLook = c.invert;
        rig.input->lookX = c.lookX;
        rig.input->lookY = c.lookY;
        engine::setTimeScale(c.scale);
        rig.frames(3);
        EXPECT_NEAR(rig.look->rotationX, 3 * c.yawPerFrame, 1e-4f);
        EXPECT_NEAR(rig.look->rotationY, 3 * c.pitchPerFrame, 1e-4f);
        // The change covers the last frame only, so it is not multiplied by three like the angles.
        EXPECT_NEAR(rig.look->horizontalDelta, c.yawPerFrame, 1e-4f);
        EXPECT_NEAR(rig.look->inputY, rig.look->rotationY, 1e-6f);
        EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::Locked);
        EXPECT_FALSE(engine::Input::cursorVisible());
    }
}

TEST(SmoothMouseLook, StoppedTimeFreesTheCursorAndTurnsNothing) {
    CameraRig rig;
    // These frames run at normal speed first, so the pose read next is a settled one.
    rig.frames(2);
    const engine::Quaternion before = rig.lookObj->transform().rotation();
    rig.input->lookX = 1;
    rig.input->lookY = 1;
    // At scale 0 the look returns before it reads the input, so five frames of full input add
    // nothing.
    engine::setTimeScale(0.0f);
    rig.frames(5);
    EXPECT_EQ(rig.look->rotationX, 0.0f);
    EXPECT_EQ(rig.look->rotationY, 0.0f);
    EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::None);
    EXPECT_TRUE(engine::Input::cursorVisible());
    EXPECT_TRUE(rig.lookObj->transform().rotation() == before);
}

TEST(SmoothMouseLook, PitchStopsShortOfTheVertical) {
    CameraRig rig;
    lookAlone(rig);
    // Recoil that would pass the bound is folded into the pitch, which then stops at 85.
    rig.look->recoilY = 90.0f;
    // 90 is more than 85 - 0, so the recoil moves into the pitch and is cleared; the pitch of 90
    // is then cut to 85.
    rig.frames(1);
    EXPECT_EQ(rig.look->recoilY, 0.0f);
    EXPECT_FLOAT_EQ(rig.look->rotationY, 85.0f);
    // Looking further up keeps it there; so does looking down as far.
    rig.look->sensitivityAmt = 50.0f;
    rig.input->lookY = 1;
    // Each frame asks for 50 degrees more, 135 in all, and is cut back to 85.
    rig.frames(2);
    EXPECT_FLOAT_EQ(rig.look->rotationY, 85.0f);
    rig.input->lookY = -1;
    // From 85 the pitch goes to 35, -15 and -65, and the fourth frame would reach -115 but stops
    // at -85.
    rig.frames(5);
    EXPECT_FLOAT_EQ(rig.look->rotationY, -85.0f);
    // Recoil within the bound stays an offset.
    rig.input->lookY = 0;
    // 10 is below the bound of 85, so the recoil is kept apart and only inputY shows it: -85 + 10
    // = -75.
    rig.look->recoilY = 10.0f;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.look->recoilY, 10.0f);
    EXPECT_FLOAT_EQ(rig.look->inputY, -75.0f);
}

TEST(SmoothMouseLook, YawWrapsAndItsChangeIsTheShortWay) {
    CameraRig rig;
    lookAlone(rig);
    rig.look->rotationX = 350.0f;
    rig.frames(1);
    rig.look->sensitivityAmt = 20.0f;
    rig.input->lookX = 1;
    // 350 + 20 = 370 wraps to 10. The plain difference, 10 - 350 = -340, is turned into the short
    // way, 20.
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.look->rotationX, 10.0f);
    EXPECT_FLOAT_EQ(rig.look->horizontalDelta, 20.0f);
    rig.input->lookX = -1;
    // Going back through zero needs no wrap: 10 - 20 = -10, and the change is -20.
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.look->rotationX, -10.0f);
    EXPECT_FLOAT_EQ(rig.look->horizontalDelta, -20.0f);
}

// The remainder is taken before the clamp: -400 first becomes -40 and only then -25, while 100 is
// unchanged by the remainder and stops at 85.
TEST(SmoothMouseLook, ClampAngleKeepsTheSignOfTheRemainder) {
    struct Case { float angle, min, max, expect; };
    for (const Case& c : {Case{370, -360, 360, 10}, Case{-370, -360, 360, -10}, Case{100, -25, 85, 85},
                          Case{-400, -25, 85, -25}, Case{720, -360, 360, 0}}) {
        EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.expect) << c.angle;
    }
}

TEST(SmoothMouseLook, HeldOrDeadLookOnlyLevelsThePitch) {
    struct Case { const char* name; float hp; bool ignoreInput; };
    // Half a hit point counts as dead here, so the first case needs no help from ignoreInput.
    for (const Case& c : {Case{"dead at half a hit point", 0.5f, false}, Case{"input ignored", 100.0f, true}}) {
        SCOPED_TRACE(c.name);
        CameraRig rig;
        rig.look->rotationY = 30.0f;
        rig.player->hitPoints = c.hp;
        rig.look->ignoreInput = c.ignoreInput;
        const engine::Quaternion before = rig.lookObj->transform().rotation();
        rig.input->lookX = 1;
        rig.frames(5);
        EXPECT_EQ(rig.look->rotationY, 0.0f);
        EXPECT_EQ(rig.look->rotationX, 0.0f);
        // The pitch of 30 set above never reaches the object, as the look returns before it turns
        // anything.
        EXPECT_TRUE(rig.lookObj->transform().rotation() == before);
    }
}

TEST(SmoothMouseLook, TurnsTowardsItsAnglesWithSmoothing) {
    CameraRig rig;
    rig.frames(10);  // more than 0.1 s after the last jump of the view
    rig.look->rotationX = 40.0f;
    rig.frames(1);
    // 0.35 of the way per frame at 60 Hz.
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 14.0f, 0.05f);
    rig.frames(30);
    // Each frame leaves 0.65 of the gap, so after 30 more frames the remaining 26 degrees have
    // shrunk far below the tolerance.
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 40.0f, 0.01f);

    // Right after a jump of the view it takes the angles at once.
    rig.look->playerMovedTime = engine::time();
    rig.look->rotationX = -30.0f;
    // One frame after the jump is well inside the 0.1 s without smoothing, so the whole 70 degrees
    // are turned at once.
    rig.frames(1);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), -30.0f, 0.01f);

    // In third person the camera turns the look object, not the look.
    rig.frames(10);
    // The wait before this ends the unsmoothed time, so only thirdPerson can be what keeps the yaw
    // at -30.
    rig.look->thirdPerson = true;
    rig.look->rotationX = 60.0f;
    rig.frames(1);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), -30.0f, 0.01f);
}

TEST(SmoothMouseLook, TheTurnNeverPassesItsTargetWhenTimeSlowsDown) {
    CameraRig rig;
    rig.frames(10);
    rig.look->rotationX = 50.0f;
    // The smoothed frame time lags the drop of the scale: the raw fraction is 0.35 / 0.1 = 3.5.
    engine::setTimeScale(0.1f);
    rig.frames(1);
    // The fraction of 3.5 is limited to 1, so the first frame lands on 50 exactly and the later
    // ones stay there.
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 50.0f, 0.01f);
    rig.frames(3);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 50.0f, 0.01f);
}

TEST(SmoothMouseLook, RollIsRemovedFromThePose) {
    CameraRig rig;
    rig.frames(10);
    rig.lookObj->transform().setRotation(engine::Quaternion::fromEuler(0, 0, 30));
    rig.frames(1);
    const engine::Vector3 angles = rig.lookObj->transform().euler();
    // One smoothed frame alone would leave part of the 30 degrees, so a roll of zero shows that it
    // is removed outright.
    EXPECT_NEAR(angles.z, 0.0f, 0.01f);
}

TEST(SmoothMouseLook, StartTakesTheAuthoredSensitivityThenTheStoredOne) {
    struct Case { const char* name; bool stored; float value, sensitivity; };
    for (const Case& c : {Case{"fresh store", false, 0, 2}, Case{"stored", true, 3, 3}}) {
        SCOPED_TRACE(c.name);
        CameraRig rig(CameraRig::Options{false, true});
        // Stored before the first frame, because the look reads the value only in its start.
        if (c.stored) engine::Prefs::setFloat("Sensitvity", c.value);
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.look->sensitivity, c.sensitivity);
        // The sensitivity in force keeps the authored 4 in both cases, since it is copied before
        // the stored value replaces `sensitivity`.
        EXPECT_FLOAT_EQ(rig.look->sensitivityAmt, 4.0f);
    }
}

// The colour look-up of the selected level, on a rig whose selection points at `level`.
struct FilterCase {
    const char* name;
    const char* level;       // nullptr: nothing selected
    const char* picture;     // replaces the level's picture when set
    const char* expectPicture;
    float expectBlend;
    bool built;              // the table is more than the identity once applied
    int errors;  // lines about the look-up
};

TEST(SmoothMouseLook, SelectedLevelGivesTheCameraItsColourLookUp) {
    const FilterCase cases[] = {
        {"level with a strip", "CampaignL1", nullptr, "filters/CampaignL1Lut.png", 0.5f, true, 0},
        {"level without a strip", "CampaignL2", nullptr, "", 1.0f, false, 0},
        {"missing picture", "CampaignL2", "filters/NoSuchLut.png", "filters/NoSuchLut.png", 1.0f, false, 1},
        {"not a picture", "CampaignL2", "input.json", "input.json", 1.0f, false, 1},
        {"no level selected", nullptr, nullptr, "", 1.0f, false, 1},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig(CameraRig::Options{false, true});
        engine::LogCapture log;
        MenueSelectionStats& selection = *MenueSelectionStats::Shared();
        selection.selectedLevel = c.level ? engine::AssetRef<LevelDataFile>::load(c.level) : engine::AssetRef<LevelDataFile>();
        if (c.picture) selection.selectedLevel->Luttexture = c.picture;
        rig.frames(1);
        // The picture's name is handed over at start even when no such file exists; the failure
        // shows only once the table is built.
        EXPECT_EQ(rig.filter->picture, c.expectPicture);
        EXPECT_FLOAT_EQ(rig.filter->blend(), c.expectBlend);
        rig.frames(14);  // 0.23 s: not yet applied
        EXPECT_TRUE(rig.filter->table().isIdentity());
        // A build is scheduled whenever a level is selected, even one without a picture.
        EXPECT_EQ(rig.look->isPending("ApplyFilter"), c.level != nullptr);
        // This makes 16 frames since the start, about 0.27 s, so the delay of 0.25 s is over.
        rig.frames(2);
        EXPECT_FALSE(rig.look->isPending("ApplyFilter"));
        EXPECT_EQ(!rig.filter->table().isIdentity(), c.built);
        if (c.built) {
            EXPECT_EQ(rig.filter->table().size(), 4);
        }
        // The count takes in information lines too: with no level selected, the one line is a
        // plain note and not an error.
        EXPECT_EQ(linesWith(log, "look-up"), c.errors);
    }
}

TEST(SmoothMouseLook, WithoutAFilterTheLookStillRuns) {
    CameraRig rig(CameraRig::Options{false, true});
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL1");
    // Cleared before the first frame, as the start is where the missing filter is noticed and
    // logged.
    rig.look->cameraFilter = nullptr;
    engine::LogCapture log;
    rig.frames(30);
    EXPECT_EQ(linesWith(log, "look-up"), 1);
    // Nothing was scheduled, so the rig's own filter never builds a table although a level with a
    // strip is selected.
    EXPECT_TRUE(rig.filter->table().isIdentity());
    rig.input->lookX = 1;
    rig.frames(1);
    EXPECT_GT(rig.look->rotationX, 0.0f);
}

class SmoothMouseLookBadSelection : public engine::test::TempContentRoot {};

TEST_F(SmoothMouseLookBadSelection, ASelectionFileThatIsNoJsonLeavesTheViewUnfiltered) {
    // Written before the rig is made, so that the bad file is the one its selection is loaded
    // from.
    write("data/MenueSelectionStats/MenueSelectionStats.json", "{ not json");
    engine::LogCapture log;
    CameraRig rig(CameraRig::Options{false, true});
    rig.frames(30);
    EXPECT_TRUE(log.contains("not valid JSON at line")) << "the asset loader reports the bad file";
    // The bad selection ends in the same single line as no selection, and the look goes on turning
    // below.
    EXPECT_EQ(linesWith(log, "colour look-up"), 1);
    EXPECT_FALSE(rig.look->isPending("ApplyFilter"));
    EXPECT_TRUE(rig.filter->table().isIdentity());
    rig.input->lookX = 1;
    rig.frames(1);
    EXPECT_GT(rig.look->rotationX, 0.0f);
}

}  // namespace
