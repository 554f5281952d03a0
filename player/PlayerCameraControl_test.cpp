/*
 * Drives the camera through a simulated player in frames of 1/60 s and checks the state it leaves
 * in itself, the look, the sway, the sights and the log. A test writes inputs or fields of the
 * linked components, runs frames and then reads the result, because the camera takes up such
 * changes in its frame; the two toggles are called directly and act within the call. ViewRig gives
 * most tests a settled first-person start, and the helpers for the button and the view build on
 * each other. Frame counts therefore stand for times, and changing one can move a check across a
 * time limit.
 */
#include "player/PlayerCameraControl.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/quaternion.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "frontend/GameUtils.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GunSway.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WorldRecenter.h"
#include "player/testing/CameraRig.h"

// A named namespace: its using-directive stays inside this file even when test files are
// compiled in one batch.
namespace camera_control_test {

using engine::Vector3;
using player_test::CameraRig;
using namespace player_test;

using engine::test::linesWith;

using player_test::yawOf;

// A rig whose player does not aim on its own, settled for a second in first person.
struct ViewRig : CameraRig {
    // The camera's default `alwaysAimed` would make the player aim whenever not sprinting, so it
    // is cleared before the first frames; the tests then decide about `zoomed` themselves.
    explicit ViewRig(Options options = {}) : CameraRig(options) {
        camera->alwaysAimed = false;
        frames(60);
    }
    // The camera button: pressed for one frame and held, or let go.
    void press() {
        // `toggleCameraDown` marks the frame of the press and is cleared after one frame, while
        // `toggleCameraHold` stays set until `release()`. The frames a test runs in between make
        // up the length of the hold.
        input->toggleCameraDown = input->toggleCameraHold = true;
        frames(1);
        input->toggleCameraDown = false;
    }
    // The hold is cleared before the frames run, so the first of them sees the button up. A larger
    // `frameCount` gives an effect of letting go time to show.
    void release(int frameCount = 1) {
        input->toggleCameraHold = false;
        frames(frameCount);
    }
    // The button is down for one frame, about 0.017 s, which is short enough to count as a tap.
    void tap() {
        press();
        release();
    }
    // Third person, with the eased distances settled.
    void thirdPerson() {
        // Writing the flag directly leaves no button press waiting to be judged. The distance
        // closes 15% of its gap per frame (9 / 60), so after 90 frames less than a millionth of
        // the gap is left.
        camera->thirdPersonActive = true;
        frames(90);
    }
    // Works on the engine's own mouse button, apart from the rig's `fireHold`. A frame runs after
    // each change so that the button is seen down before it is seen up.
    void releaseFireButton() {
        engine::Input::source().mouseDown(0);
        frames(1);
        engine::Input::source().mouseUp(0);
        frames(1);
    }
};

// `tpPressTime` starts at 0, a time close to the start of the scene, so `tpPressState` has to
// start true to say that no press is waiting. The rig's 60 frames with the button up must not
// switch the view.
TEST(PlayerCameraControl, StartsInTheSceneViewWithoutATapOfItsOwn) {
    ViewRig rig;
    EXPECT_FALSE(rig.camera->thirdPersonActive);
    EXPECT_FALSE(rig.camera->tpSwitching);
}

TEST(PlayerCameraControl, CameraButtonPressLeavesFirstPersonAtOnce) {
    ViewRig rig;
    rig.press();
    EXPECT_TRUE(rig.camera->thirdPersonActive);
    // The button is down for five frames in all, about 0.08 s. The length alone does not rule out
    // a tap; what counts is that this same press already changed the view.
    rig.frames(4);
    rig.release();
    EXPECT_TRUE(rig.camera->thirdPersonActive) << "the press that left first person is no tap";
    EXPECT_FALSE(rig.camera->tpSwitching);
}

TEST(PlayerCameraControl, TapInThirdPersonEasesBackToFirstPerson) {
    ViewRig rig;
    rig.thirdPerson();
    rig.tap();
    EXPECT_TRUE(rig.camera->tpSwitching);
    int frames = 0;
    // The cap of 240 frames, 4 s, makes a view that fails to switch end in a failed check instead
    // of an endless loop. The check inside shows that the switch comes before a third-person frame
    // can be left with the camera closer than 0.85.
    while (rig.camera->thirdPersonActive && frames < 240) {
        EXPECT_GE(rig.camera->smoothedDistance, 0.85f) << "still third person at frame " << frames;
        rig.frames(1);
        ++frames;
    }
    EXPECT_FALSE(rig.camera->thirdPersonActive);
    EXPECT_GT(frames, 5) << "the view eases in first";
    EXPECT_FALSE(rig.camera->tpSwitching);
    // The frame that switches the view also clears both distances and stamps the body with the
    // current time. The loop stops right after that frame, which is why the stamp can be compared
    // with `engine::time()` exactly.
    EXPECT_EQ(rig.camera->smoothedDistance, 0.0f);
    EXPECT_EQ(rig.camera->zoomDistance, 0.0f);
    EXPECT_FLOAT_EQ(rig.body->tpswitchTime, engine::time());

    // A hold that outlasts the tap window is no tap.
    rig.thirdPerson();
    // One frame for the press and 35 more make a hold of 0.6 s. The five frames after letting go
    // would reveal an ease towards first person that had started by mistake.
    rig.press();
    rig.frames(35);
    rig.release(5);
    EXPECT_TRUE(rig.camera->thirdPersonActive);
    EXPECT_FALSE(rig.camera->tpSwitching);
}

TEST(PlayerCameraControl, TapKeepsThirdPersonWhenFirstPersonIsNotAllowed) {
    ViewRig rig;
    rig.camera->allowFirstPerson = false;
    rig.thirdPerson();
    rig.tap();
    // Two seconds are ample for an ease into first person to finish, so a tap that was merely
    // delayed would still be caught.
    rig.frames(120);
    EXPECT_TRUE(rig.camera->thirdPersonActive);
    EXPECT_FALSE(rig.camera->tpSwitching);
}

TEST(PlayerCameraControl, HoldingTheButtonOrbitsAndTheScrollAxisZooms) {
    struct Case { const char* name; bool aiming; bool rotating; };
    for (const Case& c : {Case{"not aiming", false, true}, Case{"aiming", true, false}}) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        rig.thirdPerson();
        rig.player->zoomed = c.aiming;
        rig.press();
        // The press took one frame, so the hold is now 11 frames or 0.183 s, just under the limit
        // of 0.2 s. The next five bring it to 16 frames or 0.267 s, where the orbit starts unless
        // the player aims.
        rig.frames(10);
        EXPECT_FALSE(rig.camera->rotating) << "not before 0.2 s";
        rig.frames(5);
        EXPECT_EQ(rig.camera->rotating, c.rotating);
        rig.release();
        EXPECT_FALSE(rig.camera->rotating);
    }

    ViewRig rig;
    rig.thirdPerson();
    ASSERT_FLOAT_EQ(rig.camera->zoomDistance, 6.5f);
    rig.press();
    rig.frames(15);
    ASSERT_TRUE(rig.camera->rotating);
    // A wheel value of 1 takes 5 off the distance per frame: 6.5 becomes 1.5, and the next step
    // would give -3.5 but stops at `minZoom`, 1.45. With -1 it runs 6.45, then 11.45, which is
    // held at `maxZoom`, 10.
    rig.input->mouseWheel = 1.0f;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 1.5f);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 1.45f);
    rig.input->mouseWheel = -1.0f;
    rig.frames(3);
    EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 10.0f);
    rig.frames(15);  // past the tap window, so letting go keeps third person
    rig.release();
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 10.0f) << "only an orbit zooms";
}

// The automatic view while firing, from first person with the rifle.
TEST(PlayerCameraControl, AutomaticViewWhileFiring) {
    {
        SCOPED_TRACE("automatic aim view off: firing goes to third person");
        ViewRig rig;
        engine::LogCapture log;
        rig.input->fireHold = true;
        rig.frames(10);
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        // The request is repeated on each frame with the fire button held, even when the view is
        // already third person, hence ten lines for ten frames.
        EXPECT_EQ(linesWith(log, "Turning FPS Mode OFF"), 10);
    }
    {
        SCOPED_TRACE("automatic aim view on: first person while the fire button is held");
        ViewRig rig;
        AutoAssistController::canAutoZoom = true;
        // Starting in third person makes the pull into first person visible; from the rig's usual
        // view the check would pass without any change.
        rig.camera->thirdPersonActive = true;
        engine::LogCapture log;
        rig.input->fireHold = true;
        rig.frames(5);
        EXPECT_FALSE(rig.camera->thirdPersonActive);
        rig.input->fireHold = false;
        // `fireHold` is cleared first so that the release of the mouse button is not followed by a
        // new request for first person.
        rig.releaseFireButton();
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        // The text "ON" is also part of "ON-OFF", so the first count includes the second. The
        // difference of one means a single plain "ON" line for the five frames of holding.
        EXPECT_EQ(linesWith(log, "Turning FPS Mode ON"), linesWith(log, "Turning FPS Mode ON-OFF") + 1);
        EXPECT_FALSE(rig.camera->playerButtonFiring);
    }
    {
        SCOPED_TRACE("automatic aim view on: first person while the weapon fires by itself");
        ViewRig rig;
        AutoAssistController::canAutoZoom = true;
        rig.camera->thirdPersonActive = true;
        // With this off, the view follows the weapon's own fire state instead of the player's fire
        // button, which stays up throughout this case.
        rig.camera->userOrientedFire = false;
        // The weapon's fire state lasts while it counts down (auto-shoot sets it).
        rig.weapon(Rifle).currentFireState = 1.0f;
        rig.weapon(Rifle).isFiring = true;
        engine::LogCapture log;
        rig.frames(30);
        EXPECT_FALSE(rig.camera->thirdPersonActive);
        rig.weapon(Rifle).currentFireState = 0.0f;
        rig.weapon(Rifle).isFiring = false;
        rig.frames(1);
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        // The 30 frames of firing log one line each, and so does the frame that finds the weapon
        // stopped and returns to third person: 31 in all.
        EXPECT_EQ(linesWith(log, "Turning FPS Mode ON-OFF"), 31);
    }
    {
        SCOPED_TRACE("reloading: third person");
        ViewRig rig;
        AutoAssistController::canAutoZoom = true;
        // The automatic aim view is on and the fire button is held, which would otherwise mean
        // first person; the reload outweighs both.
        rig.sights->reloading = true;
        rig.input->fireHold = true;
        rig.frames(3);
        EXPECT_TRUE(rig.camera->thirdPersonActive);
    }
}

TEST(PlayerCameraControl, NoAutomaticViewForSnipersPreferencesOrWithoutTheController) {
    struct Case { const char* name; bool assist, sniper, fpsMode, userZoomed; };
    const Case cases[] = {
        {"sniper weapon", true, true, false, false},
        {"first-person preference", true, false, true, false},
        {"view chosen by hand", true, false, false, true},
        {"no aim-assist controller", false, false, false, false},
    };
    // Each case carries one reason to leave the view alone. Without it, firing would log a line
    // whichever way the view went, so zero lines show that the automatic view did not act, beyond
    // the view merely ending up the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig::Options options;
        options.withAssist = c.assist;
        ViewRig rig(options);
        if (c.sniper) rig.draw(Sniper);
        if (c.fpsMode) rig.assist->IsFpsMode = true;
        // Written in each case, also when false, because this is static state shared between rigs
        // and must not carry over from the case before.
        GameUtils::userDefinedZoomed = c.userZoomed;
        engine::LogCapture log;
        rig.input->fireHold = true;
        rig.frames(5);
        // Letting go of the fire button can change the view by itself, so the release is run as
        // well and has to stay just as silent as the firing.
        rig.input->fireHold = false;
        rig.releaseFireButton();
        rig.frames(3);
        EXPECT_FALSE(rig.camera->thirdPersonActive);
        EXPECT_EQ(linesWith(log, "Turning FPS Mode"), 0);
    }
}

TEST(PlayerCameraControl, AlwaysAimedAimsWhileNotSprinting) {
    // The plain rig is needed here because ViewRig turns `alwaysAimed` off. Nothing else in this
    // test sets `zoomed`, so both of its values come from the camera.
    CameraRig rig;
    rig.frames(2);
    EXPECT_TRUE(rig.player->zoomed);
    rig.walker->sprintActive = true;
    rig.frames(1);
    EXPECT_FALSE(rig.player->zoomed);
}

TEST(PlayerCameraControl, ViewToggle) {
    {
        SCOPED_TRACE("first-person preference: the toggle aims");
        ViewRig rig;
        // With this preference the toggle flips `zoomed` and leaves the view alone. No frame runs
        // between the calls, so the aim changes within the toggle itself.
        rig.assist->IsFpsMode = true;
        rig.camera->ToggleTPS();
        EXPECT_TRUE(rig.player->zoomed);
        rig.camera->ToggleTPS();
        EXPECT_FALSE(rig.player->zoomed);
        EXPECT_FALSE(rig.camera->thirdPersonActive);
    }
    {
        SCOPED_TRACE("a weapon without a first-person view stays in third person");
        ViewRig rig;
        rig.draw(NoFirstPerson);
        // From third person the toggle normally goes to first person, as the last cases of this
        // test show, so staying here is due to the weapon.
        rig.camera->thirdPersonActive = true;
        rig.camera->ToggleTPS();
        EXPECT_TRUE(rig.camera->thirdPersonActive);
    }
    {
        SCOPED_TRACE("reloading goes to third person");
        ViewRig rig;
        rig.sights->reloading = true;
        rig.camera->ToggleTPS();
        EXPECT_TRUE(rig.camera->thirdPersonActive);
    }
    struct Case { const char* name; bool assist; };
    for (const Case& c : {Case{"with the controller", true}, Case{"without the controller", false}}) {
        SCOPED_TRACE(c.name);
        CameraRig::Options options;
        options.withAssist = c.assist;
        ViewRig rig(options);
        engine::LogCapture log;
        rig.camera->thirdPersonActive = true;
        // Going to first person ends the sprint, while going back leaves it as it is. The sprint
        // is therefore switched on again before the second toggle, which must not clear it.
        rig.walker->sprintActive = true;
        rig.camera->ToggleTPS();
        EXPECT_FALSE(rig.camera->thirdPersonActive);
        EXPECT_TRUE(GameUtils::userPressedFPS);
        EXPECT_TRUE(GameUtils::userDefinedZoomed);
        EXPECT_FALSE(rig.walker->sprintActive);
        rig.walker->sprintActive = true;
        rig.camera->ToggleTPS();
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        EXPECT_FALSE(GameUtils::userPressedFPS);
        EXPECT_FALSE(GameUtils::userDefinedZoomed);
        EXPECT_TRUE(rig.walker->sprintActive);
        // Without the controller the pair of toggles logs one error and still switches the view
        // both ways, so the controller is not needed for the toggle to work.
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.assist ? 0 : 1);
    }
}

TEST(PlayerCameraControl, FirstPersonToggle) {
    struct Case { const char* name; RigWeapon weapon; bool status, thirdPerson; const char* line; };
    const Case cases[] = {
        {"on the rifle", Rifle, true, false, "Fps Mode Toggled : True"},
        {"off on the rifle", Rifle, false, true, "Fps Mode Toggled : False"},
        {"weapon without a first-person view", NoFirstPerson, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        if (c.weapon != Rifle) rig.draw(c.weapon);
        // The view starts opposite to the expected one, so each case has to change it. A request
        // for first person with a weapon that has no such view is thus not ignored: it moves the
        // camera to third person.
        rig.camera->thirdPersonActive = !c.thirdPerson;
        rig.player->zoomed = true;
        engine::LogCapture log;
        rig.camera->ToggleFPS(c.status);
        EXPECT_EQ(rig.camera->thirdPersonActive, c.thirdPerson);
        EXPECT_EQ(rig.player->zoomed, c.thirdPerson) << "first person clears the aim";
        // The line about the toggle is itself written at error level, so a successful switch
        // counts as one error. The weapon without a first-person view takes another path and logs
        // none.
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
}

TEST(PlayerCameraControl, ThirdPersonSetUpAndPitchBounds) {
    struct Case { const char* name; bool sprinting; float start; };
    for (const Case& c : {Case{"walking", false, 0.45f}, Case{"sprinting", true, 0.3f}}) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        rig.walker->sprintActive = c.sprinting;
        rig.camera->thirdPersonActive = true;
        rig.frames(1);
        EXPECT_TRUE(rig.camera->tpState);
        EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 6.5f);
        EXPECT_EQ(rig.camera->currentDistance, 0.0f);
        // The first frame eases from the starting distance already.
        const float fraction = engine::smoothedFrameTime() * 9.0f;
        // The fraction is 9 / 60 = 0.15 at a steady rate. Walking gives 0.45 + 6.05 * 0.15 =
        // 1.3575 and sprinting 0.3 + 6.2 * 0.15 = 1.23, so the sprint starts the camera closer to
        // the player.
        EXPECT_NEAR(rig.camera->smoothedDistance, c.start + (6.5f - c.start) * fraction, 1e-4f);
        EXPECT_FALSE(rig.sway->enabled());
        EXPECT_TRUE(rig.look->thirdPerson);
        EXPECT_FLOAT_EQ(rig.look->playerMovedTime, engine::time());
    }

    struct Pitch { float rotationY, recoilY, vertical; };
    // The bounds apply to the sum of look and recoil: 80 is within range alone, but 80 + 10 = 90
    // is cut to 85. At the lower end -40 becomes -25, and 30 + 5 = 35 passes unchanged. The value
    // is reached in one frame, without easing.
    for (const Pitch& p : {Pitch{80, 10, 85}, Pitch{-40, 0, -25}, Pitch{30, 5, 35}}) {
        ViewRig rig;
        rig.thirdPerson();
        rig.look->rotationY = p.rotationY;
        rig.look->recoilY = p.recoilY;
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.camera->vertical, p.vertical) << p.rotationY << " + " << p.recoilY;
    }
}

TEST(PlayerCameraControl, ThirdPersonTurnNeverPassesItsTargetWhenTimeSlowsDown) {
    ViewRig rig;
    rig.thirdPerson();
    rig.look->rotationX = 50.0f;
    // The smoothed frame time lags the drop of the scale: the raw fraction is 0.35 / 0.1 = 3.5.
    engine::setTimeScale(0.1f);
    rig.frames(1);
    // A fraction of 3.5 would carry a turn of 50 degrees on to 175. Held to 1 it lands on the
    // target itself, which allows an exact comparison, and the second frame must not swing away
    // again.
    EXPECT_TRUE(rig.camera->camRotation == engine::Quaternion::fromEuler(0, 50, 0));
    EXPECT_LE(rig.camera->smoothedDistance, rig.camera->zoomDistance);
    rig.frames(1);
    EXPECT_TRUE(rig.camera->camRotation == engine::Quaternion::fromEuler(0, 50, 0));
}

TEST(PlayerCameraControl, AimingDrivesTheBlurAndTheShake) {
    struct Case { const char* name; bool aiming, thirdPerson, reloading; float strength; };
    const Case cases[] = {
        {"aiming in first person", true, false, false, 0.05f},
        {"not aiming", false, false, false, 0.0f},
        {"aiming in third person", true, true, false, 0.0f},
        {"aiming during a reload", true, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The blur and the shake are optional links that the camera looks up at its start, so they
        // have to be on the camera object before the first frame. ViewRig would already have run
        // 60 frames by then.
        CameraRig rig(CameraRig::Options{false, true});
        auto& blur = rig.cam->add<engine::RadialBlurFilter>();
        auto& shake = rig.cam->add<engine::SustainedShake>();
        rig.camera->alwaysAimed = false;
        rig.camera->playRadialEffect = true;
        rig.frames(1);
        // A start between the two targets shows the easing in both directions. One step of 5 / 60
        // gives 0.02 + 0.03 / 12 = 0.0225 towards 0.05, and about 0.0183 towards 0.
        blur.setStrength(0.02f);
        rig.player->zoomed = c.aiming;
        rig.camera->thirdPersonActive = c.thirdPerson;
        rig.body->weaponReloading = c.reloading;
        rig.frames(1);
        const float fraction = 5.0f / 60.0f;
        EXPECT_NEAR(blur.strength(), 0.02f + (c.strength - 0.02f) * fraction, 1e-6f);
        rig.frames(120);
        EXPECT_NEAR(blur.strength(), c.strength, 1e-4f);
        // The shake depends on the aim alone and stays on in third person and during a reload,
        // where the blur fades out.
        EXPECT_EQ(shake.enabled(), c.aiming);
        EXPECT_EQ(shake.returnToRest, !c.aiming);
    }
}

TEST(PlayerCameraControl, ThirdPersonStaysInFrontOfWalls) {
    struct Case { const char* name; const char* tag; bool pulledIn; };
    const Case cases[] = {
        {"open ground", nullptr, false},
        {"wall", "Untagged", true},
        {"usable object", "Usable", false},
        {"object without hit marks", "NoHitMark", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        // The wall stands there before the view changes, so the frames inside `thirdPerson()`
        // settle both the zoom distance and the pull-in.
        if (c.tag) rig.wallBehind(3.0f, c.tag);
        rig.thirdPerson();
        // Measured from `targetPos2`, the follow point of the third-person view, so the result
        // compares directly with the zoom distance of 6.5.
        const float reach = (rig.cam->transform().position() - rig.camera->targetPos2).magnitude();
        if (c.pulledIn) {
            // `currentDistance` is a negative amount added to the zoom distance. With the wall at
            // 3 and a sphere of radius 0.3, the camera's centre can be at most 2.7 away; the lower
            // bound of 1 makes sure it is not pulled right into the player.
            EXPECT_LT(rig.camera->currentDistance, -3.0f);
            EXPECT_LE(reach, 2.7f);
            EXPECT_GT(reach, 1.0f);
        } else {
            EXPECT_EQ(rig.camera->targetDistance, 0.0f);
            EXPECT_EQ(rig.camera->currentDistance, 0.0f);
            EXPECT_GT(reach, 6.0f);
        }
    }
}

TEST(PlayerCameraControl, IdleOrbitsMovementTurnsTheBody) {
    ViewRig rig;
    rig.thirdPerson();
    EXPECT_TRUE(rig.camera->idleRotating);
    const float bodyYaw = yawOf(rig.lookObj->transform());
    // Writing the look's yaw stands for moving the mouse. Without movement input it turns the
    // camera around the player, and the look object keeps the yaw read above.
    rig.look->rotationX = 60.0f;
    rig.frames(60);
    EXPECT_NEAR(yawOf(rig.cam->transform()), 60.0f, 0.5f) << "the camera orbits";
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), bodyYaw, 1e-3f) << "the player does not turn";

    rig.input->moveY = 1.0f;
    rig.frames(1);
    EXPECT_FALSE(rig.camera->idleRotating);
    EXPECT_TRUE(rig.camera->angleState);
    // The first frame of movement already hands the whole yaw of the orbit to the look object,
    // without easing. Later turns go through the look object too, and the camera's own rotation
    // relative to it ends at identity.
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 60.0f, 0.5f) << "the look object carries the view";
    rig.look->rotationX = 90.0f;
    rig.frames(60);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 90.0f, 0.5f);
    EXPECT_TRUE(rig.cam->transform().localRotation() == engine::Quaternion::identity());

    // Orbiting by hand while moving, then letting go: the look takes the body's yaw again.
    rig.press();
    rig.frames(15);
    ASSERT_TRUE(rig.camera->rotating);
    // Movement input is still on, yet the held button keeps the new yaw away from the body, which
    // stays at 90 while the camera orbits towards 150.
    rig.look->rotationX = 150.0f;
    rig.frames(30);
    EXPECT_TRUE(rig.camera->rotated);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 90.0f, 0.5f);
    rig.release();
    // `rotated` remembers that an orbit by hand took place. The frame of the release uses it to
    // set the look's yaw from 150 back to 90; otherwise the moving body would be turned to where
    // the camera had pointed.
    EXPECT_FALSE(rig.camera->rotated);
    EXPECT_NEAR(rig.look->rotationX, 90.0f, 1e-3f) << "the yaw the body kept during the orbit";
}

TEST(PlayerCameraControl, AimingZoomsInOnceTheWeaponIsReady) {
    {
        SCOPED_TRACE("weapon that needs 0.6 s");
        ViewRig rig;
        rig.thirdPerson();
        rig.draw(SlowRifle);
        // The readiness of the weapon counts from this time and not from the start of the aim. The
        // loop stops at about 0.55 s, and six more frames, 0.1 s, pass the limit of 0.6 s.
        const float drawn = rig.weapons->switchTime;
        rig.player->zoomed = true;
        while (engine::time() < drawn + 0.55f) rig.frames(1);
        EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 6.5f);
        rig.frames(6);
        EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 1.45f);
        rig.player->zoomed = false;
        rig.frames(1);
        // The target distance returns in a single frame; `smoothedDistance` is what eases after
        // it.
        EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 6.5f) << "the distance before the aim comes back";
    }
    {
        SCOPED_TRACE("melee weapon");
        ViewRig rig;
        rig.thirdPerson();
        rig.draw(Knife);
        rig.player->zoomed = true;
        // A full second is well beyond the 0.6 s of the other weapons, so the unchanged distance
        // is not a matter of waiting longer.
        rig.frames(60);
        EXPECT_FLOAT_EQ(rig.camera->zoomDistance, 6.5f);
    }
    {
        SCOPED_TRACE("scoped weapon: first person for the time of the aim");
        ViewRig rig;
        rig.thirdPerson();
        rig.draw(Scoped);
        const float drawn = rig.weapons->switchTime;
        rig.player->zoomed = true;
        while (engine::time() < drawn + 0.55f) rig.frames(1);
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        rig.frames(6);
        EXPECT_FALSE(rig.camera->thirdPersonActive);
        // This flag records that the aim caused the change to first person. It lets the end of the
        // aim bring third person back, without touching a first-person view the player had chosen.
        EXPECT_TRUE(rig.camera->tpScopeState);
        rig.player->zoomed = false;
        rig.frames(1);
        EXPECT_TRUE(rig.camera->thirdPersonActive);
        EXPECT_FALSE(rig.camera->tpScopeState);
    }
}

TEST(PlayerCameraControl, BackInFirstPersonTheLookTakesTheThirdPersonAngles) {
    ViewRig rig;
    rig.thirdPerson();
    rig.look->rotationX = 400.0f;  // the camera keeps the remainder
    rig.look->rotationY = 20.0f;
    rig.look->recoilY = 5.0f;
    rig.look->recoilX = 3.0f;
    // Third person needs this frame to take the new angles over before it is left: 400 becomes 40
    // as the remainder of 360, and 20 + 5 of recoil becomes a pitch of 25.
    rig.frames(1);
    rig.sway->localSide = 0.3f;
    rig.sway->localRaise = -0.2f;
    rig.camera->thirdPersonActive = false;
    rig.frames(1);
    EXPECT_FALSE(rig.camera->tpState);
    EXPECT_FLOAT_EQ(rig.look->rotationX, 40.0f);
    EXPECT_FLOAT_EQ(rig.look->rotationY, 25.0f);
    // The vertical recoil is already part of the new pitch, so it must be cleared or it would
    // count twice. The sideways recoil is dropped: the yaw is 40, not 43.
    EXPECT_EQ(rig.look->recoilX, 0.0f);
    EXPECT_EQ(rig.look->recoilY, 0.0f);
    EXPECT_EQ(rig.look->horizontalDelta, 0.0f);
    EXPECT_TRUE(rig.look->originalRotation == engine::Quaternion::identity());
    EXPECT_TRUE(rig.look->enabled());
    EXPECT_FALSE(rig.look->thirdPerson);
    EXPECT_FLOAT_EQ(rig.look->playerMovedTime, engine::time());
    EXPECT_TRUE(rig.sway->enabled());
    // The sway is disabled in third person, so offsets left in it would show up as a jump of the
    // weapon on return; they are cleared when it is enabled again.
    EXPECT_EQ(rig.sway->localSide, 0.0f);
    EXPECT_EQ(rig.sway->localRaise, 0.0f);
    EXPECT_NEAR(yawOf(rig.lookObj->transform()), 40.0f, 0.01f);
    // A positive pitch in the look means up, while the transform's x angle grows downwards and is
    // read from 0 to 360, so 25 degrees up reads as 335.
    EXPECT_NEAR(rig.lookObj->transform().euler().x, 360.0f - 25.0f, 0.01f) << "looking up";
    EXPECT_TRUE((rig.lookObj->transform().position() - rig.camera->camPos).magnitude() < 1e-4f);
}

TEST(PlayerCameraControl, FirstPersonRollReturnsFastRightAfterTheLoad) {
    CameraRig rig;
    // Two distinct speeds show which one is in use. Neither applies during the first second after
    // the load, when the roll returns at 32.
    rig.sights->rollReturnSpeed = 7.0f;
    rig.sights->rollReturnSpeedSwim = 3.0f;
    while (engine::timeSinceSceneLoad() < 0.5f) rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->returnSpeedAmt, 32.0f);
    while (engine::timeSinceSceneLoad() < 1.05f) rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->returnSpeedAmt, 7.0f);
    rig.camera->viewUnderwater = true;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.camera->returnSpeedAmt, 3.0f);
    // The value is 75 times the frame time: 75 / 60 = 1.25.
    EXPECT_FLOAT_EQ(rig.camera->deltaAmt, 75.0f / 60.0f);

    // A strafe rolls the camera; the roll eases back once the strafe stops.
    rig.camera->viewUnderwater = false;
    rig.sights->walkStrafeRoll = 2.0f;
    rig.walker->inputX = 1.0f;
    rig.frames(20);
    const float rolled = rig.cam->transform().localEuler().z;
    // Angles are read from 0 to 360, so a roll of -2 degrees appears as 358 and the difference
    // from 360 is its size.
    EXPECT_GT(360.0f - rolled, 1.0f) << "a strafe to the right rolls to the left";
    rig.walker->inputX = 0.0f;
    rig.frames(120);
    const float back = rig.cam->transform().localEuler().z;
    // The tiny remainder can lie on either side of zero and then reads near 0 or near 360, so the
    // smaller distance is taken.
    EXPECT_LT(std::min(back, 360.0f - back), 0.01f);
}

TEST(PlayerCameraControl, FollowPointLeansSnapsAndRides) {
    ViewRig rig;
    rig.walker->leanPos = 0.5f;
    rig.frames(1);
    const engine::Transform& player = rig.playerObj->transform();
    // `targetPos` is the point before smoothing, so the lean shows there in full after one frame.
    EXPECT_TRUE((rig.camera->targetPos - (player.position() + player.right() * 0.5f)).magnitude() < 1e-5f);
    rig.walker->leanPos = 0.0f;
    rig.frames(30);

    // A world shift: the follow point jumps with the player.
    auto& recenter = rig.playerObj->add<WorldRecenter>();
    rig.frames(1);
    // Set by hand because the component was added long after the camera had looked up its links.
    rig.camera->WorldRecenterComponent = recenter;
    rig.playerObj->transform().setPosition({20, 0, 0});
    // The time of the shift is set to that of the coming frame, so that frame sees the shift as
    // happening now and takes the player's new position at once.
    recenter.worldRecenterTime = engine::time() + 1.0f / 60.0f;
    rig.frames(1);
    EXPECT_TRUE((rig.camera->tempLerpPos - Vector3{20, 0, 0}).magnitude() < 1e-5f);
    // A plain move is smoothed.
    rig.frames(10);
    rig.playerObj->transform().setPosition({30, 0, 0});
    rig.frames(1);
    // The player moved 10 units, and the smoothed point is still more than 1 behind after one
    // frame. This is the contrast to the jumps before and after it.
    EXPECT_GT((rig.camera->tempLerpPos - Vector3{30, 0, 0}).magnitude(), 1.0f);
    // Right after a teleport it is not.
    rig.camera->movingTime = engine::time();
    rig.playerObj->transform().setPosition({40, 0, 0});
    rig.frames(1);
    // The smoothing time is 0 from the teleport on and still 0 at 0.74 s, just before the limit of
    // 0.75 s. The 60 frames that follow leave time for it to return to 0.075.
    EXPECT_EQ(rig.camera->lerpSpeedAmt, 0.0f);
    EXPECT_LT((rig.camera->tempLerpPos - Vector3{40, 0, 0}).magnitude(), 0.01f);
    while (engine::time() < rig.camera->movingTime + 0.74f) rig.frames(1);
    EXPECT_EQ(rig.camera->lerpSpeedAmt, 0.0f);
    rig.frames(60);
    EXPECT_FLOAT_EQ(rig.camera->lerpSpeedAmt, rig.camera->camSmoothSpeed);

    // On a moving platform the smoothing eases down to 0.01 at 1 per second.
    engine::Ref<engine::SceneObject> platform = rig.world.spawnObject("Platform");
    rig.playerObj->transform().setParent(&platform->transform(), true);
    rig.frames(1);
    EXPECT_NEAR(rig.camera->lerpSpeedAmt, 0.075f - 1.0f / 60.0f, 1e-5f);
    // The remaining steps of 1 / 60 would take the value below zero, but it stops at the floor of
    // 0.01, which is reached about four frames after stepping on.
    rig.frames(10);
    EXPECT_FLOAT_EQ(rig.camera->lerpSpeedAmt, 0.01f);
}

TEST(PlayerCameraControl, AnimatedAnglesEndWithTheirState) {
    {
        SCOPED_TRACE("the camera's kick drives the angles");
        CameraRig rig;
        rig.frames(30);
        rig.cam->find<engine::Animator>()->fire("CamKick");
        // Eight frames, about 0.13 s, are meant to read the angles while the kick is still
        // playing; once its state ends they would be back at zero.
        rig.frames(8);
        EXPECT_NE(rig.camera->CameraAnglesAnim.x, 0.0f);
    }
    // A state that drives nothing: angles written from elsewhere last until it is past 0.99.
    CameraRig rig(CameraRig::Options{false, true});
    engine::ClipLibrary clips;
    std::string error;
    ASSERT_TRUE(clips.addJson("Hold", R"({"length": 0.5, "loop": false})", error)) << error;
    auto controller =
        engine::parseController("Hold", R"({"layers":[{"name":"Base","states":[{"name":"Hold","clip":"Hold"}]}]})",
                                clips, error);
    ASSERT_TRUE(controller) << error;
    rig.cam->find<engine::Animator>()->setController(controller);
    // The clip is 0.5 s long, so 15 frames bring it to about its middle. The angles written there
    // survive the next frame, and the 20 after that end at 0.6 s, past 99% of the clip.
    rig.frames(15);
    rig.camera->CameraAnglesAnim = {1, 2, 3};
    rig.frames(1);
    EXPECT_TRUE(rig.camera->CameraAnglesAnim == Vector3(1, 2, 3));
    rig.frames(20);
    EXPECT_TRUE(rig.camera->CameraAnglesAnim == Vector3{}) << "past the end of the state";
}

TEST(PlayerCameraControl, LandingDip) {
    struct Case { const char* name; bool aiming, teleported; float factor; };
    for (const Case& c : {Case{"hip", false, false, 0.3f}, Case{"aiming", true, false, 0.1f},
                          Case{"after a teleport", false, true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        rig.player->zoomed = c.aiming;
        // A landing is the change of this value from above zero to zero. The 30 frames of falling
        // must not start the dip.
        rig.walker->fallingDistance = 2.0f;
        rig.frames(30);
        EXPECT_EQ(rig.camera->landValue, 0.0f);
        // The teleport does not stop the dip, whose `landValue` runs as usual; it sets the share
        // handed to the weapon to zero. Otherwise that share is 0.3, or 0.1 while aiming.
        if (c.teleported) rig.camera->movingTime = engine::time();
        rig.walker->fallingDistance = 0.0f;
        // The camera notices the landing in the next frame, so the dip is timed from there.
        const float landed = engine::time() + 1.0f / 60.0f;
        float lowest = 0.0f, lowestAt = 0.0f;
        while (engine::time() < landed + 0.34f) {
            rig.frames(1);
            EXPECT_FLOAT_EQ(rig.sights->jumpAmt, rig.camera->landValue * c.factor);
            if (rig.camera->landValue < lowest) {
                lowest = rig.camera->landValue;
                lowestAt = engine::time() - landed;
            }
        }
        // The dip lasts `landTime`, 0.35 s, and is deepest halfway, at 0.175 s. The tolerance of
        // 0.02 s is slightly more than one frame, because the lowest point can fall between two
        // frames.
        EXPECT_NEAR(lowest, -0.175f, 0.02f);
        EXPECT_NEAR(lowestAt, 0.175f, 0.02f);
        // These frames pass the end of the dip, after which both values must be exactly zero and
        // leave no remainder on the weapon.
        rig.frames(2);
        EXPECT_EQ(rig.camera->landValue, 0.0f);
        EXPECT_EQ(rig.sights->jumpAmt, 0.0f);
    }
}

TEST(PlayerCameraControl, MissingLinksLeaveTheViewAloneWithOneErrorLine) {
    CameraRig rig(CameraRig::Options{false, true});
    // The player is taken away before the first frame, so the camera cannot build its links. It
    // then reports this once, not on each of the 30 frames, and leaves the look object where it
    // was.
    rig.camera->playerObj = nullptr;
    engine::LogCapture log;
    const Vector3 before = rig.lookObj->transform().position();
    rig.frames(30);
    EXPECT_EQ(linesWith(log, "the player camera is missing its player core"), 1);
    EXPECT_EQ(linesWith(log, "user defined"), 0);
    EXPECT_TRUE(rig.lookObj->transform().position() == before);
    // Without its links the toggle returns without changing the view, so other code may still call
    // it.
    rig.camera->ToggleTPS();
    EXPECT_FALSE(rig.camera->thirdPersonActive);
}

TEST(PlayerCameraControl, SteadyFramesAllocateNothing) {
    ViewRig rig;
    rig.wallBehind(3.0f);
    rig.look->sensitivity = 4.0f;  // the turn this run was laid out for: it ends with the wall behind
    rig.sights->walkStrafeRoll = 2.0f;
    rig.sights->rollReturnSpeed = 6.0f;
    rig.input->lookX = 0.5f;
    rig.input->lookY = 0.1f;
    // Logging is switched on so that anything a steady frame writes to the log counts towards the
    // allocations as well.
    engine::Log::setEnabled(true);
    // First person with the roll, third-person follow, an orbit by hand, moving again; the
    // sweep meets the wall behind the player throughout the third-person phases.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Integer division cuts the run into six equal phases: ten frames each for 60, and 100
            // each for 600. Phases 0 and 4 are first person with a strafe, 2 is the orbit, and the
            // rest move in third person.
            const int phase = i * 6 / frames;
            rig.camera->thirdPersonActive = phase != 0 && phase != 4;
            rig.input->toggleCameraHold = phase == 2;
            rig.input->moveY = phase == 1 || phase == 3 || phase == 5 ? 1.0f : 0.0f;
            rig.walker->inputX = phase == 0 || phase == 4 ? 1.0f : 0.0f;
            // The vertical look changes sign every 25 frames, so the pitch swings back and forth
            // instead of running into its bounds and staying there.
            rig.input->lookY = i % 50 < 25 ? 0.1f : -0.1f;
            rig.frames(1);
        }
    };
    // This short run passes through all six phases before counting starts, so storage that is set
    // up on first use is not counted.
    run(60);
    engine::test::AllocationScope allocations;
    run(600);
    EXPECT_EQ(allocations.count(), 0u);
    // Guards the test itself: the run ends in third person, and without contact with the wall the
    // frames would not have covered the pull-in.
    EXPECT_LT(rig.camera->currentDistance, 0.0f) << "the sweep met the wall";
}

}  // namespace camera_control_test
