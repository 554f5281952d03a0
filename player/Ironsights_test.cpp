/*
 * Tests of the weapon sights that run a small player scene frame by frame and compare positions,
 * views, sounds and bob flags with numbers worked out here. Each test builds its own `Sights`
 * scene and calls `ready()`, which starts the components and draws a weapon. It then writes the
 * state the sights read straight onto the player, the walker or the held weapon, steps one or more
 * frames and reads the results from public fields. Values that are checked at start must be
 * written before `ready()`, and values the start or the draw would disturb after it.
 */
#include "player/Ironsights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "player/CamAndWeapAnims.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/testing/WeaponRig.h"

namespace sights_test {
using engine::Ref;
using engine::SceneObject;

// The values double as inventory slots, so they must keep the order of the `addWeapon` calls in
// the constructor of `Sights`.
enum Slot { SightsHands, SightsRifle, SightsSword, SightsBow };

// The weapon rig with what the sights move: a weapon camera below the main one, a virtual camera,
// the bob animator on the look object; empty hands, a rifle, a blocking sword and a bow, all with
// full magazines. Started and ready 2.5 s after the load with the rifle drawn.
struct Sights : player_test::WeaponRig {
    Ref<engine::Camera> weaponCam;
    Ref<engine::VirtualCamera> virtualCam;
    Ref<engine::Animator> bob;

    // Builds the scene without running it. The lens and the animator must exist before `ready()`,
    // because the sights take their links at start. The virtual camera is not searched for, so it
    // is linked by hand.
    Sights() {
        Ref<SceneObject> lens = SceneObject::create("WeaponCamera", *cam);
        weaponCam = lens->add<engine::Camera>();
        // Equal to the default of `weaponCamFOVDefault`, so the lens starts at rest in the hip
        // view.
        weaponCam->fieldOfView = 50.0f;
        virtualCam = world.spawnObject("Virtual")->add<engine::VirtualCamera>();
        sights->virtualCam = virtualCam;
        bob = lookObj->add<engine::Animator>();
        bob->setController("PlayerBob");
        addWeapon("EmptyHands").unarmed = true;
        WeaponBehavior& rifle = addWeapon("Rifle", 90);
        rifle.bulletsLeft = rifle.bulletsPerClip;
        rifle.fireSnd = engine::Audio::clip("UiConfirm");
        WeaponBehavior& sword = addWeapon("Sword");
        sword.zoomIsBlock = true;
        sword.meleeSwingDelay = 0.3f;
        sword.bulletsPerClip = sword.bulletsLeft = 1;
        WeaponBehavior& bow = addWeapon("Bow", 10);
        bow.bulletsPerClip = bow.bulletsLeft = 1;
        bow.doReload = false;
        bow.fireOnRelease = true;
        // With `fireHoldMult` at 0.5 the kick-back test expects half of this, -0.025.
        bow.pullBackAmt = -0.05f;
        // Two different clips, so a test can tell from the source's `clip` which way the aim last
        // changed.
        sights->sightsUpSnd = engine::Audio::clip("UiConfirm");
        sights->sightsDownSnd = engine::Audio::clip("UiClick");
    }

    // Starts the scene, switches only if another slot is drawn, and lets the draw finish. The 2.5
    // is a point on the unscaled clock, not a duration, so time that passed in `begin` or `select`
    // is not added to it.
    void ready(int slot = SightsRifle) {
        begin(1.0);
        if (weapons->currentWeapon != slot) select(slot);
        runUntil(2.5);
    }
    // Looked up at each call, so it follows a switch. It needs a drawn weapon, so call it after
    // `ready()`.
    WeaponBehavior& held() const { return *weapons->CurrentWeaponBehaviorComponent; }
    // Tells the pose by its side effect: the aimed pose sets the view's smoothing time to 0.09,
    // the hip pose to 0.18. The value stays until a pose is chosen again, so a test that needs
    // this frame's decision clears it first.
    bool aimedPose() const { return sights->FovSmoothSpeed == 0.09f; }
};

}  // namespace sights_test

using sights_test::Sights;
using sights_test::SightsBow;
using sights_test::SightsHands;
using sights_test::SightsRifle;
using sights_test::SightsSword;

// Runs the same damping beside the sights and compares them on every frame, so a wrong order of
// steps shows as well as a wrong end value.
TEST(Ironsights, TheMainViewIsSmoothedToTheAimAndBackAndTheOtherCamerasFollow) {
    Sights rig;
    rig.ready();
    rig.held().zoomFOVFPS = 45.0f;
    rig.frames(30);
    EXPECT_NEAR(rig.cam->find<engine::Camera>()->fieldOfView, 75.0f, 1e-3f) << "the hip view";
    rig.player->zoomed = true;
    // `smoothDamp` updates the velocity it is given, so one copy must be carried through the whole
    // loop, starting from the sights' own.
    float fov = rig.sights->newFov, velocity = rig.sights->dampFOV;
    for (int i = 0; i < 40; ++i) {
        // Taken before the frame because the sights smooth toward the target and with the
        // smoothing time left by the frame before, and only then choose the new pose. On frame 0
        // the main view therefore still heads for 75, and the smoothing is not yet 0.09.
        const float lens = rig.weaponCam->fieldOfView;
        const float target = rig.sights->nextFov;
        const float smoothing = rig.sights->FovSmoothSpeed;
        rig.frames(1);
        const float dt = engine::frameTime();
        fov = engine::mathf::smoothDamp(fov, target, velocity, smoothing, dt);
        ASSERT_NEAR(rig.cam->find<engine::Camera>()->fieldOfView, fov, 1e-4f) << "frame " << i;
        ASSERT_FLOAT_EQ(rig.virtualCam->fieldOfView, target) << "the virtual camera at once";
        // The weapon camera reads the aim directly, so it moves from the first frame on. It covers
        // a share of the remaining gap: from 50, a frame of 0.02 s gives 50 + (40 - 50) * 0.02 * 5
        // = 49.
        ASSERT_NEAR(rig.weaponCam->fieldOfView, lens + (40.0f - lens) * dt * 5.0f, 1e-4f);
        if (i > 0) {
            ASSERT_FLOAT_EQ(smoothing, 0.09f) << "aimed";
        }
    }
    EXPECT_NEAR(rig.cam->find<engine::Camera>()->fieldOfView, 45.0f, 0.5f);
    rig.player->zoomed = false;
    rig.frames(2);
    EXPECT_FLOAT_EQ(rig.sights->FovSmoothSpeed, 0.18f) << "hip";
    rig.runUntil(engine::unscaledTime() + 2.0);
    EXPECT_NEAR(rig.cam->find<engine::Camera>()->fieldOfView, 75.0f, 0.05f);
    EXPECT_NEAR(rig.weaponCam->fieldOfView, 50.0f, 0.05f);
    // Sprinting forward widens the view.
    rig.walker->moving = rig.walker->sprintActive = true;
    rig.walker->inputY = 1.0f;
    // One frame is enough, since `nextFov` is the target and not the smoothed view.
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->nextFov, 85.0f);
}

// Starts each row from a rifle or other weapon being aimed and changes what the row names, so a
// failure points at one condition of the decision.
TEST(Ironsights, TheAimDecisionByTable) {
    struct Case {
        const char* name;
        int slot;
        std::function<void(Sights&)> setUp;
        bool aimed;
    };
    const Case cases[] = {
        {"aimed", SightsRifle, [](Sights&) {}, true},
        {"not aiming", SightsRifle, [](Sights& r) { r.player->zoomed = false; }, false},
        {"within the ready time", SightsRifle, [](Sights& r) {
             // The switch was 0.3 s ago and the weapon needs 0.6 s, so about 0.3 s of the ready
             // time is left.
             r.held().readyTimeAmt = 0.6f;
             r.weapons->switchTime = engine::time() - 0.3f;
         }, false},
        {"reloading", SightsRifle, [](Sights& r) { r.sights->reloading = true; }, false},
        {"empty hands", SightsHands, [](Sights&) {}, false},
        {"blocking right after a swing", SightsSword, [](Sights& r) { r.held().shootStartTime = engine::time(); }, false},
        {"blocking, shooting from the block", SightsSword, [](Sights& r) {
             r.held().shootStartTime = engine::time();
             r.held().shootFromBlock = true;
         }, true},
        {"blocking, long after a swing", SightsSword, [](Sights&) {}, true},
        {"the last shell still going in", SightsRifle, [](Sights& r) {
             // The last shell starts now and takes 5 s, far longer than the one frame that is run.
             r.held().reloadLastStartTime = engine::time();
             r.held().reloadLastTime = 5.0f;
         }, false},
        {"hit points 0.5", SightsRifle, [](Sights& r) { r.player->hitPoints = 0.5f; }, false},
        {"hit points 1", SightsRifle, [](Sights& r) { r.player->hitPoints = 1.0f; }, true},
        {"hit points 100", SightsRifle, [](Sights& r) { r.player->hitPoints = 100.0f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sights rig;
        rig.ready(c.slot);
        // Set before the row's own change, so that the "not aiming" row can take it back.
        rig.player->zoomed = true;
        c.setUp(rig);
        // Neither pose uses 0, so a 0.09 read afterwards must come from the frame below and not
        // from an earlier one.
        rig.sights->FovSmoothSpeed = 0.0f;
        rig.weapons->setEnabled(false);  // its frame would recount the switch
        rig.player->setEnabled(false);   // and the player's would drop the aim of a dead player
        rig.frames(1);
        EXPECT_EQ(rig.aimedPose(), c.aimed);
        EXPECT_EQ(rig.walker->zoomSpeed, c.aimed) << "aiming slows the walk";
    }
}

// The rifle scales the look by its zoom sensitivity, 4 * 0.3 = 1.2, and the blocking sword leaves
// it at 4. Lowering either one gives the base value back.
TEST(Ironsights, AimingSetsTheSensitivityUnlessBlockingAndPlaysEachSoundOncePerChange) {
    for (const int slot : {SightsRifle, SightsSword}) {
        SCOPED_TRACE(slot == SightsRifle ? "rifle" : "blocking sword");
        Sights rig;
        rig.ready(slot);
        rig.look->sensitivity = 4.0f;
        rig.look->sensitivityAmt = 4.0f;
        rig.held().zoomSensitivity = 0.3f;
        rig.player->zoomed = true;
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.look->sensitivityAmt, slot == SightsRifle ? 1.2f : 4.0f);
        engine::AudioSource& sound = *rig.sights->aSource;
        if (slot == SightsRifle) {
            EXPECT_EQ(sound.clip, rig.sights->sightsUpSnd);
            EXPECT_TRUE(sound.isPlaying());
            rig.frames(12);
            // A clip started anew on each frame would stay near time 0, so a playing time past
            // 0.15 s shows that it was started once.
            EXPECT_GT(sound.time(), 0.15f) << "played once, not again every frame";
        } else {
            EXPECT_FALSE(sound.isPlaying()) << "no sight sound for a melee weapon";
        }
        rig.player->zoomed = false;
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.look->sensitivityAmt, 4.0f);
        if (slot == SightsRifle) {
            EXPECT_EQ(sound.clip, rig.sights->sightsDownSnd);
            rig.frames(5);
            EXPECT_GT(sound.time(), 0.05f);
        }
    }
}

// The shot's kick is read as the target `zPosRecNext`, which jumps at once, and not as the
// smoothed `zPosRec`. Aiming takes it to 0.7 of the hip value: 0.025 * 0.7 = 0.0175.
TEST(Ironsights, AShotKicksTheWeaponBackForATenthAndAPulledBowByItsHold) {
    for (const bool aimed : {false, true}) {
        SCOPED_TRACE(aimed ? "aimed" : "hip");
        Sights rig;
        rig.ready();
        rig.player->zoomed = aimed;
        rig.frames(5);
        rig.held().Fire();
        rig.frames(1);
        EXPECT_FLOAT_EQ(rig.sights->zPosRecNext, aimed ? -0.0175f : -0.025f);
        // Just past the tenth of a second the kick lasts, so the target must be back at 0.
        rig.runUntil(engine::unscaledTime() + 0.12);
        EXPECT_FLOAT_EQ(rig.sights->zPosRecNext, 0.0f);
    }
    Sights rig;
    rig.ready(SightsBow);
    // No shot is fired here: the hold alone pulls the bow back, -0.05 * 0.5 = -0.025. That this
    // equals the rifle's kick from the hip is a coincidence of the numbers.
    rig.held().fireHoldMult = 0.5f;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->zPosRecNext, -0.025f);
}

TEST(Ironsights, AfterATeleportTheStandingWeaponSnapsToItsPose) {
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "standing");
        Sights rig;
        rig.ready();
        // Far from any pose, so a snap and one frame of smoothing give clearly different
        // distances.
        rig.sights->newPos = {0.5f, 0.5f, 0.5f};
        rig.look->playerMovedTime = engine::time() + 0.01f;
        rig.walker->moving = moving;
        rig.frames(1);
        // The snap goes to the target of the frame before, and `nextPos` is then worked out anew.
        // The 0.02 allowed in the standing case covers that one frame of drift.
        const float off = (rig.sights->newPos - rig.sights->nextPos).magnitude();
        if (moving) {
            EXPECT_GT(off, 0.01f) << "smoothed";
        } else {
            EXPECT_LT(off, 0.02f) << "at the pose of the frame before";
        }
    }
}

// The bob flag, the offsets and the view are set as targets in the same frame, so each row needs a
// single step. The flag and the offsets can disagree: in the air the weapon keeps the walking
// offset while the animation is already "Idle".
TEST(Ironsights, StancesSetTheBobFlagOffsetsAndViewByTable) {
    struct Case {
        const char* name;
        std::function<void(Sights&)> setUp;
        const char* flag;
        float bobMove, sideMove, nextFov;
    };
    // A weapon with untouched fields supplies the expected offsets, so the table follows when
    // those defaults are tuned.
    const WeaponBehavior defaults;
    const Case cases[] = {
        {"idle standing", [](Sights&) {}, "Idle", 0.0f, 0.0f, 75.0f},
        {"idle crouched", [](Sights& r) {
             r.walker->crouched = true;
             r.walker->midPos = 0.45f;
         }, "Idle", defaults.crouchYPosition, defaults.crouchXPosition, 75.0f},
        {"idle crouched, reloading", [](Sights& r) {
             r.walker->crouched = true;
             r.sights->reloading = true;
         }, "Idle", 0.0f, 0.0f, 75.0f},
        {"walking", [](Sights& r) { r.walker->moving = true; }, "Walking", defaults.walkYPosition, 0.0f, 75.0f},
        {"sprint pose", [](Sights& r) {
             r.walker->moving = r.walker->sprintActive = true;
             r.walker->inputY = 1.0f;
         }, "Sprinting", 0.015f + defaults.sprintYPosition, 0.0f, 85.0f},
        {"sprint pose while reloading", [](Sights& r) {
             r.walker->moving = r.walker->sprintActive = r.walker->sprintReload = true;
             r.walker->inputY = 1.0f;
             r.sights->reloading = true;
         }, "Sprinting", 0.0f, 0.0f, 85.0f},
        {"sprint cancelled", [](Sights& r) {
             r.walker->moving = r.walker->sprintActive = r.walker->cancelSprint = true;
             r.walker->proneRisen = false;
             r.walker->prone = true;
         }, "Idle", -0.01f, 0.0f, 75.0f},
        {"in the air", [](Sights& r) {
             r.walker->moving = true;
             r.walker->grounded = false;
         }, "Idle", defaults.walkYPosition, 0.0f, 75.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sights rig;
        rig.ready();
        c.setUp(rig);
        rig.frames(1);
        // Checks all three flags, since one left on from an earlier state would break the rule
        // that exactly one is set.
        for (const char* flag : {"Idle", "Walking", "Sprinting"})
            EXPECT_EQ(rig.bob->getBool(flag), std::string(flag) == c.flag) << flag;
        EXPECT_FLOAT_EQ(rig.sights->bobMove, c.bobMove);
        EXPECT_FLOAT_EQ(rig.sights->sideMove, c.sideMove);
        EXPECT_FLOAT_EQ(rig.sights->nextFov, c.nextFov);
    }
}

// The idle sway is a sine on each axis, whose size `k` depends on the state: aiming shrinks it
// from 0.0012 to 0.0005 and swimming raises it to 0.003. At rates 1.25 and 1.5 a swing takes about
// 5.0 s sideways and 4.2 s vertically, so the path closes only after some 25 s.
TEST(Ironsights, IdleSwayAndJumpOffsets) {
    struct Case {
        bool aimed, swimming;
        float k;
    };
    for (const Case& c : {Case{false, false, 0.0012f}, Case{true, false, 0.0005f}, Case{false, true, 0.003f}}) {
        Sights rig;
        rig.ready();
        rig.player->zoomed = c.aimed;
        rig.walker->swimming = c.swimming;
        rig.frames(1);
        // Read after the frame, because the sights used that frame's time; the earlier time would
        // miss the tight tolerance.
        const float t = engine::time();
        EXPECT_NEAR(rig.sights->idleX, std::sin(1.25f * t) * c.k, 1e-7f);
        EXPECT_NEAR(rig.sights->idleY, std::sin(1.5f * t) * c.k, 1e-7f);
    }
    Sights rig;
    rig.ready();
    rig.walker->jumping = true;
    // The moment of take-off, not a duration. It stays fixed while the clock runs on, so the
    // weapon is first lifted by 0.015 and 0.2 s later dipped by 0.025, or by 0.01 when aimed.
    rig.walker->airTime = engine::time();
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->jumpmove, 0.015f);
    rig.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_FLOAT_EQ(rig.sights->jumpmove, -0.025f);
    rig.player->zoomed = true;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->jumpmove, -0.01f);
    rig.walker->jumping = false;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sights->jumpmove, 0.0f);
}

// The bad values go in before `ready()`, since they are checked at start. Counting exactly one
// line over the whole run also shows that the check is not repeated on each frame.
TEST(Ironsights, BadFieldsOfViewAreClampedWithOneErrorEach) {
    Sights rig;
    engine::LogCapture log(true);
    WeaponBehavior& rifle = rig.weapon(SightsRifle);
    rifle.zoomFOVFPS = 0.0f;
    rifle.zoomFOVTPS = 200.0f;
    rig.sights->FovSmoothSpeed = 0.0f;
    rig.ready();
    EXPECT_FLOAT_EQ(rifle.zoomFOVFPS, 1.0f);
    EXPECT_FLOAT_EQ(rifle.zoomFOVTPS, 179.0f);
    EXPECT_EQ(engine::test::linesWith(log, "zoomFOVFPS 0 is not a usable field of view; using 1"), 1);
    EXPECT_EQ(engine::test::linesWith(log, "zoomFOVTPS 200 is not a usable field of view; using 179"), 1);
    // Aiming makes the clamped value the target, so the view now heads for 1, the lowest one
    // allowed.
    rig.player->zoomed = true;
    rig.frames(3);
    const float fov = rig.cam->find<engine::Camera>()->fieldOfView;
    EXPECT_FALSE(std::isnan(fov));
    EXPECT_GE(fov, 1.0f);
}

// Each field of view the scene may set is checked once at start: out of 1..179 it is clamped with
// one error line naming it; a main view smoothed over no time reaches its target in one frame.
TEST(Ironsights, EveryFieldOfViewFromTheSceneIsClampedAndZeroSmoothingReachesTheTargetAtOnce) {
    struct FovRow {
        const char* field;
        float value, used;
        // Returns a reference, so the same accessor writes the bad value before the start and
        // reads the clamped one after it.
        std::function<float&(Sights&)> in;
    };
    auto rifleField = [](float WeaponBehavior::*f) {
        // The member pointer is captured by value, because the returned function outlives this
        // call.
        return [f](Sights& r) -> float& { return r.weapon(SightsRifle).*f; };
    };
    const FovRow rows[] = {
        {"zoomFOV", 0.0f, 1.0f, rifleField(&WeaponBehavior::zoomFOV)},
        {"zoomFOV", 200.0f, 179.0f, rifleField(&WeaponBehavior::zoomFOV)},
        {"zoomFOVDz", -5.0f, 1.0f, rifleField(&WeaponBehavior::zoomFOVDz)},
        {"zoomFOVTp", 300.0f, 179.0f, rifleField(&WeaponBehavior::zoomFOVTp)},
        {"defaultFov", 0.5f, 1.0f, [](Sights& r) -> float& { return r.sights->defaultFov; }},
        {"sprintFov", 180.0f, 179.0f, [](Sights& r) -> float& { return r.sights->sprintFov; }},
    };
    for (const FovRow& row : rows) {
        // The whole message is matched, for example "zoomFOV 200 is not a usable field of view;
        // using 179", so the field, the bad value and the value used are all checked.
        const std::string line = std::string(row.field) + " " + engine::toText(row.value) +
                                 " is not a usable field of view; using " + engine::toText(row.used);
        SCOPED_TRACE(line);
        Sights rig;
        engine::LogCapture log(true);
        row.in(rig) = row.value;
        rig.ready();
        EXPECT_EQ(engine::test::linesWith(log, line), 1);
        EXPECT_EQ(engine::test::linesWith(log, "is not a usable field of view"), 1) << "only the bad field";
        // zoomFOV is the view in force, taken again from the first- or third-person value.
        if (std::string(row.field) != "zoomFOV") {
            EXPECT_FLOAT_EQ(row.in(rig), row.used);
        }

        rig.player->zoomed = true;
        // This frame chooses the aimed pose and with it the target and a smoothing time of 0.09.
        // The zero must therefore be written after it, and it holds for just the next frame, which
        // smooths before it chooses a pose again.
        rig.frames(1);
        const float target = rig.sights->nextFov;
        rig.sights->FovSmoothSpeed = 0.0f;
        rig.frames(1);
        const engine::Camera& main = *rig.cam->find<engine::Camera>();
        EXPECT_NEAR(main.fieldOfView, target, 0.01f) << "at the target after one frame";
        for (const float v : {main.fieldOfView, rig.weaponCam->fieldOfView, rig.virtualCam->fieldOfView})
            EXPECT_TRUE(std::isfinite(v));
        // The weapon's position and the camera's roll are checked too, as one value that is not a
        // number would spread through every sum it enters.
        const engine::Transform& gun = rig.held().transform();
        for (const engine::Vector3 v : {gun.localPosition(), gun.localEuler(), rig.cam->transform().localEuler()})
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}
