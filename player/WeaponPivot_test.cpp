/*
 * Drives WeaponPivot through whole frames of a headless player rig and checks where look input
 * ends up: in the weapon's box, in the view, or split between them. The scene tests build a new
 * PivotRig, write input, walker or player fields by hand, run a counted number of frames and then
 * read the angles and flags of the pivot and the components it steers. One frame adds one step of
 * look input, so the frame counts are part of the expected numbers and must change together with
 * them.
 */
#include "player/WeaponPivot.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/ui/graphics.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/testing/CameraRig.h"

namespace weapon_pivot_test {

using engine::Ref;
using engine::SceneObject;
using player_test::CameraRig;

// The camera rig without the aim assist, with a weapon pivot and its child below the holder; the
// rifle in the hands has a box of 10 degrees each way in yaw and 5 up and down.
struct PivotRig : CameraRig {
    Ref<SceneObject> pivotObj, tilt;
    Ref<WeaponPivot> pivot;

    // The pivot is added after the base constructor has run its first frame, so it starts within
    // the 30 frames below, when the box is already set. held() follows the player's weapon link
    // without a check, so that link must exist by then.
    PivotRig() : CameraRig(Options{true, false}) {
        pivotObj = SceneObject::create("WeaponPivot", *weaponObj);
        tilt = SceneObject::create("Tilt", *pivotObj);
        pivot = pivotObj->add<WeaponPivot>();
        WeaponBehavior& w = held();
        w.horizontalDZ = 10.0f;
        w.verticalDZUpper = w.verticalDZLower = 5.0f;
        frames(30);
    }
    WeaponBehavior& held() const { return *player->WeaponBehaviorComponent; }
    void pressDeadZone() {
        // The rig's input component is switched off, so the flag has to be cleared here to make a
        // single press.
        input->deadzonePress = true;
        frames(1);
        input->deadzonePress = false;
    }
    // deltaAngle folds an Euler angle of 0 to 360 into a signed one, so a weapon tipped up by 2
    // reads -2 and not 358. Yaw sits on the pivot and pitch on its child, hence the two objects.
    float yaw() const { return engine::mathf::deltaAngle(0.0f, pivotObj->transform().localEuler().y); }
    float pitch() const { return engine::mathf::deltaAngle(0.0f, tilt->transform().localEuler().x); }
};

TEST(WeaponPivot, ClampAngleWrapsIntoAFullTurnThenClamps) {
    struct ClampRow { float angle, min, max, expect; };
    // The first two rows lie beyond a full turn and wrap, 370 to 10 and -400 to -40; the others
    // show the upper limit, an untouched angle and the lower limit.
    for (const ClampRow& r : {ClampRow{370, -360, 360, 10}, ClampRow{-400, -360, 360, -40}, ClampRow{45, -25, 30, 30},
                              ClampRow{45, 0, 90, 45}, ClampRow{-30, -25, 30, -25}}) {
        EXPECT_FLOAT_EQ(WeaponPivot::ClampAngle(r.angle, r.min, r.max), r.expect) << r.angle;
    }
}

TEST(WeaponPivot, InsideTheBoxOnlyTheWeaponTurnsAndTheOverflowTurnsTheView) {
    PivotRig rig;
    rig.pressDeadZone();
    ASSERT_TRUE(rig.pivot->deadzoneLooking);
    EXPECT_TRUE(rig.look->dzAiming);
    EXPECT_TRUE(rig.sway->dzAiming);
    const float viewYaw = rig.look->rotationX, viewPitch = rig.look->rotationY;
    rig.input->lookX = 2.0f;
    rig.input->lookY = 0.5f;
    rig.frames(4);
    EXPECT_NEAR(rig.yaw(), 8.0f, 1e-3f);
    EXPECT_NEAR(rig.pitch(), -2.0f, 1e-3f) << "looking up tips the weapon up";
    EXPECT_FLOAT_EQ(rig.look->rotationX, viewYaw) << "inside the box the view stays";
    EXPECT_FLOAT_EQ(rig.look->rotationY, viewPitch);
    EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::Locked);
    EXPECT_FALSE(engine::Input::cursorVisible());
    // Two frames more reach the yaw edge; after it every frame turns the view by the look input.
    rig.frames(8);
    // Twelve frames have now asked for 24 degrees of yaw. The fifth fills the box at 10 and the
    // other seven go to the view, each as 2 times sensitivityAmt; the box itself counts the input
    // unscaled.
    EXPECT_FLOAT_EQ(rig.pivot->sumX, 10.0f);
    EXPECT_NEAR(rig.yaw(), 10.0f, 1e-3f);
    EXPECT_NEAR(rig.look->rotationX, viewYaw + 7 * 2.0f * rig.look->sensitivityAmt, 1e-3f);
    // Pitch asks for 6 in the same twelve frames: the tenth reaches 5, which leaves two steps of
    // 0.5 for the view.
    EXPECT_FLOAT_EQ(rig.pivot->sumY, -5.0f);
    EXPECT_NEAR(rig.pitch(), -5.0f, 1e-3f);
    EXPECT_NEAR(rig.look->rotationY, viewPitch + 2 * 0.5f * rig.look->sensitivityAmt, 1e-3f);

    // Pressed again, looking ends and the weapon turns back to rest.
    rig.input->lookX = rig.input->lookY = 0.0f;
    rig.pressDeadZone();
    EXPECT_FALSE(rig.pivot->deadzoneLooking);
    EXPECT_FALSE(rig.look->dzAiming);
    EXPECT_FALSE(rig.sway->dzAiming);
    rig.frames(120);
    EXPECT_NEAR(rig.yaw(), 0.0f, 0.05f);
    EXPECT_NEAR(rig.pitch(), 0.0f, 0.05f);
}

TEST(WeaponPivot, WithoutABoxEveryLookTurnReachesTheView) {
    PivotRig rig;
    WeaponBehavior& w = rig.held();
    // With zero limits the clamp leaves no room, so each of the five steps is overflow and the
    // weapon stays at rest.
    w.horizontalDZ = w.verticalDZUpper = w.verticalDZLower = 0.0f;
    rig.pressDeadZone();
    const float viewYaw = rig.look->rotationX;
    rig.input->lookX = 1.0f;
    rig.frames(5);
    EXPECT_NEAR(rig.yaw(), 0.0f, 1e-4f);
    EXPECT_NEAR(rig.look->rotationX, viewYaw + 5 * rig.look->sensitivityAmt, 1e-3f);
}

TEST(WeaponPivot, SprintProneMovesAndClimbsSuspendLookingByTable) {
    struct StanceRow {
        const char* name;
        std::function<void(FPSRigidBodyWalker&, bool)> set;
        // True when looking must stay off for a while after the weapon's recoveryTime, false when
        // it is back within two frames.
        bool waitsForRecovery;
    };
    const StanceRow rows[] = {
        {"sprint", [](FPSRigidBodyWalker& w, bool on) { w.sprintActive = on; }, true},
        {"moving prone, then lying still", [](FPSRigidBodyWalker& w, bool on) {
             w.proneMove = on;
             // prone stays set when the move ends, so the walker still lies down; the next row
             // clears both together, and that difference decides whether looking waits.
             w.prone = true;
         }, true},
        {"moving prone, then standing", [](FPSRigidBodyWalker& w, bool on) {
             w.proneMove = on;
             w.prone = on;
         }, false},
        {"climbing", [](FPSRigidBodyWalker& w, bool on) { w.climbing = on; }, false},
    };
    for (const StanceRow& r : rows) {
        SCOPED_TRACE(r.name);
        PivotRig rig;
        rig.pressDeadZone();
        r.set(*rig.walker, true);
        rig.frames(2);
        EXPECT_FALSE(rig.pivot->deadzoneLooking);
        rig.held().recoveryTime = engine::time();  // the weapon recovers from it now
        r.set(*rig.walker, false);
        rig.frames(2);
        // Two frames are too few for the rows that wait and enough for the others; the six that
        // follow outlast the wait.
        EXPECT_EQ(rig.pivot->deadzoneLooking, !r.waitsForRecovery);
        rig.frames(6);
        EXPECT_TRUE(rig.pivot->deadzoneLooking) << "resumed";
    }
}

TEST(WeaponPivot, ZoomingModeLooksWhileAimingAWideViewAndHidesTheCrosshair) {
    struct ZoomRow { const char* name; float zoomFOV; bool blocks; bool looks; };
    for (const ZoomRow& r : {ZoomRow{"45 degrees", 45, false, true}, ZoomRow{"10 degrees", 10, false, false},
                             ZoomRow{"a guard", 45, true, false}}) {
        SCOPED_TRACE(r.name);
        PivotRig rig;
        Ref<engine::Image> crosshair = rig.world.spawnObject("Crosshair")->add<engine::Image>();
        rig.player->crosshairUiImage = crosshair;
        WeaponBehavior& w = rig.held();
        w.zoomFOVFPS = r.zoomFOV;  // the aimed view in force follows it every late frame
        w.zoomIsBlock = r.blocks;
        rig.pivot->ToggleDeadzoneZooming();
        EXPECT_TRUE(rig.pivot->wasDeadzoneZooming);
        EXPECT_EQ(rig.player->reticleColor.a, 0.0f);
        EXPECT_EQ(crosshair->color.a, 0.0f);
        rig.frames(1);
        EXPECT_FALSE(rig.pivot->deadzoneLooking) << "not while at the hip";
        rig.player->zoomed = true;
        rig.frames(1);
        // An aimed view of 45 is wider than the pivot's default maxFreeAimFOV of 15 and looks, one
        // of 10 does not, and a guard does not look even at 45.
        EXPECT_EQ(rig.pivot->deadzoneLooking, r.looks);
        EXPECT_EQ(rig.sights->dzAiming, r.looks);
        EXPECT_EQ(rig.player->dzAiming, r.looks);
        rig.player->zoomed = false;
        rig.frames(1);
        EXPECT_FALSE(rig.pivot->deadzoneLooking);
        EXPECT_FALSE(rig.sights->dzAiming);
        rig.pivot->ToggleDeadzoneZooming();
        EXPECT_FALSE(rig.pivot->deadzoneZooming);
        EXPECT_FALSE(rig.pivot->wasDeadzoneZooming);
    }
}

TEST(WeaponPivot, AimingSuspendsLookingUntilTheAimEnds) {
    PivotRig rig;
    rig.pressDeadZone();
    rig.player->zoomed = true;
    rig.frames(1);
    EXPECT_FALSE(rig.pivot->deadzoneLooking);
    // Looking was cut by the aim and not by a press, so it can come back below without a second
    // press.
    EXPECT_TRUE(rig.pivot->dzAimState);
    rig.player->zoomed = false;
    rig.frames(1);
    EXPECT_TRUE(rig.pivot->deadzoneLooking);
    // Third person ends looking altogether.
    rig.camera->thirdPersonActive = true;
    rig.frames(2);
    EXPECT_FALSE(rig.pivot->deadzoneLooking);
}

TEST(WeaponPivot, SwayLeadingTurnsTheWeaponAheadOfTheViewAtTheHip) {
    PivotRig rig;
    rig.pivot->ToggleSwayLeadingMode();
    rig.input->lookX = 1.0f;
    rig.frames(10);
    EXPECT_EQ(rig.sway->swayAmount, 0.0f);
    EXPECT_TRUE(rig.player->raycastCrosshair) << "the crosshair follows where the weapon points";
    EXPECT_GT(rig.yaw(), 0.5f) << "it leads the turn";
    // Aimed, the sway has its amount back and the weapon returns to rest.
    rig.player->zoomed = true;
    // lookX is still 1 here, so the return to rest shows that aiming stops the lead, not that the
    // input ended.
    rig.frames(120);
    EXPECT_EQ(rig.sway->swayAmount, 1.0f);
    EXPECT_NEAR(rig.yaw(), 0.0f, 0.05f);
    rig.pivot->ToggleSwayLeadingMode();
    rig.frames(1);
    EXPECT_FALSE(rig.player->raycastCrosshair);
}

}  // namespace weapon_pivot_test
