// The mission level setups in the cover input scene: what each one overwrites in the cover
// player's rig, when, and how the sniper's zoom and reloads and the launcher's single rocket play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/math/quaternion.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "hud/CoverModeGamePlayUI.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CamReposition.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/LauncherControlSetup.h"
#include "missions/coverplayer/MachineGunControlSetup.h"
#include "missions/coverplayer/PlayerSettingsss.h"
#include "missions/coverplayer/RailDollyCart.h"
#include "missions/coverplayer/SniperSettingsController.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/testing/CoverScene.h"

namespace level_setups_test {

using cover_test::CoverScene;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Nothing is checked on the way, so the scene must already have a current gun that carries a
// WeaponInfo.
WeaponInfo& rifleOf(const CoverScene& s) { return *s.weapons().CurrentGun->find<WeaponInfo>(); }
CamReposition& placingOf(const CoverScene& s) { return *s.rig().object().find<CamReposition>(); }

// The yaw of a rotation about the up axis, in -180..180 degrees.
float yawOf(const engine::Quaternion& q) {
    // Turns the unit Z vector by the rotation and measures it in the ground plane: +Z gives 0, +X
    // gives 90, -X gives -90. The factor turns radians into degrees.
    const Vector3 forward = q * Vector3{0.0f, 0.0f, 1.0f};
    return std::atan2(forward.x, forward.z) * 57.29578f;
}

// Counts the raises of an event list it is bound to.
struct Raises {
    int count = 0;
    void hook(engine::EventList<>& list) {
        // The listener keeps the address of this object, so the object has to stay in place for as
        // long as the list can raise.
        list.add([this] { ++count; });
    }
};

// ------------------------------------------------------------------------------------ sniper

struct SniperRig {
    // Plain pointers to components that their scene objects own; the counters below each stand for
    // one event of the setup.
    SniperSettingsController* setup = nullptr;
    engine::Button* zoom = nullptr;
    Ref<SceneObject> handTarget, handReference;
    Raises opened, zoomOn, zoomOff, reloadStart, reloadEnd;
};

// The sniper setup as a sniper level's scene holds it, linked to the scene's rig, and enabled.
SniperRig addSniper(CoverScene& s) {
    SniperRig r;
    Ref<SceneObject> o = SceneObject::create("SniperSettings");
    // Kept inactive while the fields are filled, so that the setup finds its links and numbers in
    // place when it is switched on at the end.
    o->setActive(false);
    SniperSettingsController& c = o->add<SniperSettingsController>();
    Ref<SceneObject> button = SceneObject::create("ZoomBtn");
    r.zoom = &button->add<engine::Button>();
    // Hidden to begin with, so a test that later finds the button shown knows that the setup
    // showed it.
    button->setActive(false);
    r.handTarget = SceneObject::create("SniperHandIK", s.player());
    r.handReference = SceneObject::create("SniperHandIKReference");
    // A pose well away from the origin and turned by 45 degrees, so that a hand target which takes
    // it over can be told from one left alone.
    r.handReference->transform().setPositionAndRotation({1.0f, 2.0f, 3.0f}, engine::Quaternion::fromEuler(0.0f, 45.0f, 0.0f));
    c.playerAnimatorController = s.animator();
    c.sniperCameraOffset = {0.3f, 0.2f, -1.2f};
    c.cameraController = s.rig();
    c.camersReposition = placingOf(s);
    c.InputControlComponent = s.input();
    c.WeaponInfoComponent = rifleOf(s);
    c.WeaponControlComponent = s.weapons();
    c.sniperHandIKPosition = r.handTarget->transform();
    c.sniperhandIKPositionReference = r.handReference->transform();
    c.defaultRotation = {0.0f, 30.0f, 0.0f};
    // Height and distance of the wide view, then of the scope view. All four differ, so a test can
    // tell from the camera placing alone which view is on.
    c.ydefault = 0.4f;
    c.zdefault = -2.0f;
    c.zoomY = 0.1f;
    c.zoomZ = -0.5f;
    c.moveXSensitivity = 1.5f;
    c.moveYSensitivity = 1.25f;
    c.fireShakeIntensity = 2.0f;
    c.fireShakeTime = 0.5f;
    c.fireDamage = 150.0f;
    c.ammoLeft = 5;
    c.maxAmmo = 5;
    c.bulletSpeed = 300.0f;
    c.ZoomButton = *r.zoom;
    // Hooked before the setup is activated, so events raised during activation would be counted
    // too.
    r.opened.hook(c.onOpenSniperSettings);
    r.zoomOn.hook(c.OnZoomOn);
    r.zoomOff.hook(c.OnZoomOff);
    r.reloadStart.hook(c.onReloadStartEvents);
    r.reloadEnd.hook(c.onRealoadEndEvents);
    o->setActive(true);
    r.setup = &c;
    return r;
}

TEST(SniperSettingsController, LyingDownRetunesTheRifleAndTheScopeViewFollowsAfterItsDelay) {
    CoverScene s("CoverSniperLevel");
    SniperRig r = addSniper(s);
    s.frame();
    // Has to be set before SetUpSniperMode, because the HUD total checked right after that call is
    // worked out from it.
    rifleOf(s).megazine = 3;
    int zoomedTrue = 0;
    // The event reports both directions; only the reports of zooming in are counted.
    s.input().onZoomedInOutDelegateEvents.add([&](bool on) { zoomedTrue += on ? 1 : 0; });
    s.rig().setEnabled(false);  // the rig's own look and zoom stay out of the numbers

    r.setup->SetUpSniperMode();
    const WeaponControl& hub = s.weapons();
    // No frame has run since the call, so everything checked from here to the layer weight must be
    // written by SetUpSniperMode itself, not by a later update.
    EXPECT_FLOAT_EQ(hub.shakeIntensity, 2.0f);
    EXPECT_FLOAT_EQ(hub.shakeTime, 0.5f);
    EXPECT_FLOAT_EQ(hub.bulletSpeed, 300.0f);
    EXPECT_FLOAT_EQ(hub.damage, 150.0f);
    EXPECT_EQ(rifleOf(s).AmmoLeft, 5);
    EXPECT_EQ(rifleOf(s).Totalammo, 5);
    const GamePlayUIController& hud = *GamePlayUIController::instance;
    ASSERT_TRUE(hud.currentAmmoTxt && hud.totalAmmoTxt);
    EXPECT_EQ(hud.currentAmmoTxt->text, "5");
    EXPECT_EQ(hud.totalAmmoTxt->text, "/15");  // the magazine × the three spare ones
    const Vector3 offset = s.rig().cameraSettings.camPositionOffsetRight;
    EXPECT_FLOAT_EQ(offset.x, 0.3f);
    EXPECT_FLOAT_EQ(offset.z, -1.2f);
    // The hand target has taken both the position and the yaw of its reference.
    EXPECT_NEAR((r.handTarget->transform().position() - Vector3{1.0f, 2.0f, 3.0f}).magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR(yawOf(r.handTarget->transform().rotation()), 45.0f, 1e-3f);
    // Index 2 exists only in an animator with at least three layers, hence the guard.
    if (s.animator().layerCount() > 2) {
        EXPECT_FLOAT_EQ(s.animator().layerWeight(2), 1.0f);
    }

    // Not yet the scope view: that comes `delay` (1 s) later.
    s.world.runUntil(engine::unscaledTime() + 0.9);
    EXPECT_EQ(r.opened.count, 0);
    // The lens is still the one from before the scope view, which will bring 20.
    EXPECT_FLOAT_EQ(s.rig().cameraSettings.fieldOfView, 70.0f);
    // 0.9 s and 0.2 s make 1.1 s, just past the 1 s delay, so the two groups of checks enclose the
    // moment of the switch.
    s.world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_EQ(r.opened.count, 1);
    EXPECT_TRUE(s.input().aim);
    const CameraRig::CameraSettings& view = s.rig().cameraSettings;
    EXPECT_FLOAT_EQ(view.fieldOfView, 20.0f);
    EXPECT_FLOAT_EQ(view.mouseXSensitivity, 1.5f);
    EXPECT_FLOAT_EQ(view.mouseYSensitivity, 1.25f);
    EXPECT_FLOAT_EQ(view.maxAngle, 30.0f);
    EXPECT_FLOAT_EQ(placingOf(s).Ydefault, 0.1f);
    EXPECT_FLOAT_EQ(placingOf(s).Zdefault, -0.5f);
    // The yaw of defaultRotation, applied to the rig together with the scope view.
    EXPECT_NEAR(yawOf(s.rig().transform().rotation()), 30.0f, 1e-3f);
    // A lower bound only: the test asks that zooming in was reported, not how often.
    EXPECT_GE(zoomedTrue, 1);
    // Aiming then stays on, as on every sniper level.
    s.frames(30);
    EXPECT_TRUE(s.input().aim);
}

// The zoom button alternates the wide view and the scope, the wide view first.
TEST(SniperSettingsController, ZoomButtonAlternatesStartingWithTheWideView) {
    CoverScene s("CoverSniperLevel");
    SniperRig r = addSniper(s);
    s.frame();
    EXPECT_TRUE(r.zoom->object().activeSelf());  // shown while the setup is enabled
    r.setup->SetUpSniperMode();
    // Waits out the 1 s delay first; otherwise the delayed switch to the scope could fall between
    // the presses and upset the table.
    s.world.runUntil(engine::unscaledTime() + 1.1);
    struct Press {
        float lens, height, distance;
        int on, off;
    };
    // The counts are running totals. From the scope, the first press goes wide (off 1), the second
    // goes back to the scope (on 1) and the third goes wide again (off 2).
    const Press presses[] = {{60.0f, 0.4f, -2.0f, 0, 1}, {20.0f, 0.1f, -0.5f, 1, 1}, {60.0f, 0.4f, -2.0f, 1, 2}};
    for (const Press& p : presses) {
        r.zoom->onClick.raise();
        EXPECT_FLOAT_EQ(s.rig().cameraSettings.fieldOfView, p.lens);
        EXPECT_FLOAT_EQ(placingOf(s).Ydefault, p.height);
        EXPECT_FLOAT_EQ(placingOf(s).Zdefault, p.distance);
        EXPECT_EQ(r.zoomOn.count, p.on);
        EXPECT_EQ(r.zoomOff.count, p.off);
    }
    // True while the wide view is showing after the third press: the flag goes with the scope
    // being what the next press brings, not with the scope being on now.
    EXPECT_TRUE(r.setup->ZoomActive);

    // Disabled, the button goes with its listeners; enabled again it comes back with one.
    r.setup->setEnabled(false);
    EXPECT_FALSE(r.zoom->object().activeSelf());
    // Raised on the hidden button directly, to show that its listener is gone and not merely out
    // of reach. The total stays at 1 + 2 = 3.
    r.zoom->onClick.raise();
    EXPECT_EQ(r.zoomOn.count + r.zoomOff.count, 3);
    r.setup->setEnabled(true);
    // The alternation carries on across the disabling: the last counted press went wide, so this
    // one returns to the scope and lifts the on count from 1 to 2.
    r.zoom->onClick.raise();
    EXPECT_EQ(r.zoomOn.count, 2);
}

// A reload leaves the scope at its start and always comes back to it at its end.
TEST(SniperSettingsController, ReloadEndsInTheScopeWhateverTheZoomButtonSaid) {
    // No press and two presses leave the scope on, one press leaves the wide view, so the reload
    // is entered from both. Each pass builds its own scene, which keeps ammo and counters apart.
    for (const int pressesBefore : {0, 1, 2}) {
        SCOPED_TRACE(pressesBefore);
        CoverScene s("CoverSniperLevel");
        SniperRig r = addSniper(s);
        s.frame();
        EXPECT_FLOAT_EQ(rifleOf(s).reloadDelay, 1.5f);  // taken over at start
        r.setup->SetUpSniperMode();
        s.world.runUntil(engine::unscaledTime() + 1.1);
        for (int i = 0; i < pressesBefore; ++i) r.zoom->onClick.raise();
        // Spare magazines are needed here, since the rifle is about to be emptied and has to
        // refill.
        rifleOf(s).megazine = 2;
        rifleOf(s).AmmoLeft = 0;  // the rifle reloads itself once its delay counter passes 1.5 s
        float lensAtStart = 0.0f;
        // Steps frame by frame and stops in the frame where the reload starts, so the lens kept is
        // the one of that very frame. At 60 frames a second the 400 steps allow about 6.7 s, well
        // over the 1.5 s delay.
        for (int i = 0; i < 400 && r.reloadStart.count == 0; ++i) {
            s.frame();
            lensAtStart = s.rig().cameraSettings.fieldOfView;
        }
        ASSERT_EQ(r.reloadStart.count, 1);
        EXPECT_FLOAT_EQ(lensAtStart, 60.0f);
        EXPECT_FLOAT_EQ(placingOf(s).Zdefault, -2.0f);
        // Long enough for the whole reload to play out, so its end event has been raised when the
        // view is checked.
        s.world.runUntil(engine::unscaledTime() + 2.5);
        ASSERT_EQ(r.reloadEnd.count, 1);
        EXPECT_FLOAT_EQ(s.rig().cameraSettings.fieldOfView, 20.0f);
        EXPECT_FLOAT_EQ(placingOf(s).Ydefault, 0.1f);
        EXPECT_FLOAT_EQ(placingOf(s).Zdefault, -0.5f);
        // Refilled to the sniper's own magazine size, not to the rifle's former one.
        EXPECT_EQ(rifleOf(s).AmmoLeft, 5);
    }
}

// ------------------------------------------------------------------------------------ mounted gun

template <class Setup>
Setup& addMountedGun(CoverScene& s, Ref<SceneObject>& vehicle) {
    // Handed back through the parameter, so the caller holds the vehicle and can compare the
    // player's parent with it.
    vehicle = SceneObject::create("Vehicle");
    vehicle->transform().setPosition({5.0f, 0.0f, 5.0f});
    Ref<SceneObject> o = SceneObject::create("MountedGunSetup");
    // Inactive until the fields are set: the setup reads them as soon as it wakes.
    // InputControlComponent is left out, which lets a test see the setup link it by itself.
    o->setActive(false);
    Setup& c = o->add<Setup>();
    c.player = s.player();
    c.heliReference = vehicle;
    c.cameraRigComponent = s.rig();
    c.startingCameraRotation = {0.0f, 60.0f, 0.0f};
    c.cameraControlComponent = placingOf(s);
    c.camPositionOffsetRight = {0.2f, 0.3f, -1.0f};
    c.ydefault = 0.5f;
    c.zdefault = -1.5f;
    c.ydefaultAim = 0.25f;
    c.zdefaultAim = -0.75f;
    c.WeaponInfoComponent = rifleOf(s);
    c.WeaponControlComponent = s.weapons();
    c.fireDelay = 0.25f;
    c.shakeIntensity = 0.5f;
    c.shakeTime = 0.3f;
    // Wakes and enables the setup before the helper returns, so callers can check those two steps
    // without running a frame. Start comes with the first frame.
    o->setActive(true);
    return c;
}

TEST(MachineGunControlSetup, SeatsTheGunnerWithAnEndlessBeltAndNoReloadButton) {
    CoverScene s("CoverMGLevel");
    Ref<SceneObject> vehicle;
    MachineGunControlSetup& setup = addMountedGun<MachineGunControlSetup>(s, vehicle);
    // When it wakes
    EXPECT_EQ(s.player().transform().parent(), &vehicle->transform());
    EXPECT_FLOAT_EQ(placingOf(s).Ydefault, 0.5f);
    EXPECT_FLOAT_EQ(placingOf(s).Zdefault, -1.5f);
    EXPECT_FLOAT_EQ(placingOf(s).Yaim, 0.25f);
    EXPECT_FLOAT_EQ(placingOf(s).Zaim, -0.75f);
    // The normal and the zoomed lens are equal, so aiming does not change the field of view.
    EXPECT_FLOAT_EQ(s.rig().cameraSettings.fieldOfView, 30.0f);
    EXPECT_FLOAT_EQ(s.rig().cameraSettings.zoomFieldOfView, 30.0f);
    EXPECT_FLOAT_EQ(s.rig().cameraSettings.camPositionOffsetRight.y, 0.3f);
    EXPECT_EQ(rifleOf(s).AmmoLeft, 10000000);
    EXPECT_EQ(rifleOf(s).Totalammo, 10000000);
    EXPECT_FLOAT_EQ(s.weapons().fireDelay, 0.25f);
    EXPECT_EQ(setup.InputControlComponent.get(), &s.input());
    // When enabled
    EXPECT_FLOAT_EQ(s.weapons().shakeIntensity, 0.5f);
    EXPECT_FLOAT_EQ(s.weapons().shakeTime, 0.3f);
    // At start and every frame
    ASSERT_TRUE(CoverModeGamePlayUI::instance && CoverModeGamePlayUI::instance->reloadButton);
    // Still visible here: waking and enabling leave the button alone, and it takes the first frame
    // to hide it.
    EXPECT_TRUE(CoverModeGamePlayUI::instance->reloadButton->activeSelf());
    s.frame();
    EXPECT_FALSE(CoverModeGamePlayUI::instance->reloadButton->activeSelf());
    EXPECT_NEAR(yawOf(s.rig().transform().rotation()), 60.0f, 1e-3f);
    EXPECT_TRUE(s.input().aim);
    EXPECT_TRUE(s.states().Aggressive);
    // Turns the rig within the call itself, as no frame runs before the check.
    setup.ChangestartingCamerarotation();
    EXPECT_NEAR(yawOf(s.rig().transform().rotation()), -100.0f, 1e-3f);

    // Ten seconds of held fire leave the belt practically full and never reload.
    s.aimAt({0.0f, 1.4f, 30.0f});
    CoverScene::press(engine::Key::Z);  // aim
    CoverScene::press(engine::Key::LeftControl);
    Raises reloads;
    reloads.hook(rifleOf(s).onWeaponReloadEvent);
    s.world.runUntil(engine::unscaledTime() + 10.0);
    // Shows that shots were really fired; without it, a reload count of 0 would also fit a gun
    // that never went off.
    EXPECT_LT(rifleOf(s).AmmoLeft, 10000000);
    EXPECT_GT(rifleOf(s).AmmoLeft, 10000000 - 1000);
    EXPECT_EQ(reloads.count, 0);
}

// Every rocket empties the launcher, and its reload follows once the delay counter passes 1 s.
TEST(LauncherControlSetup, EachRocketIsFollowedByAReloadOfOne) {
    CoverScene s("CoverLauncherLevel");
    Ref<SceneObject> vehicle;
    LauncherControlSetup& setup = addMountedGun<LauncherControlSetup>(s, vehicle);
    // Runs start, where the launcher replaces the base's belt of 10000000 with its single round.
    s.frame();
    WeaponInfo& gun = rifleOf(s);
    EXPECT_EQ(gun.AmmoLeft, 1);
    EXPECT_EQ(gun.Totalammo, 1);
    EXPECT_FLOAT_EQ(gun.reloadDelay, 1.0f);
    EXPECT_FLOAT_EQ(gun.recoilRecoverTime, 1.0f);
    EXPECT_FLOAT_EQ(gun.recoilAmount, 0.075f);
    EXPECT_FALSE(CoverModeGamePlayUI::instance->reloadButton->activeSelf());  // the base's start too
    // Five spares, so that one reload leaves the 4 checked below.
    gun.megazine = 5;

    Raises starts, ends;
    starts.hook(gun.onWeaponReloadEvent);
    ends.hook(gun.onWeaponReloadEnd);
    s.aimAt({0.0f, 1.4f, 30.0f});
    CoverScene::press(engine::Key::Z);
    CoverScene::press(engine::Key::LeftControl);
    int shots = 0;
    double emptiedAt = -1.0, reloadAt = -1.0;
    float weightMidReload = -1.0f, weightAtEnd = -1.0f;
    // Reads the weight inside the event, because the same event begins the tween back to 0 and any
    // later frame would find a lower value.
    gun.onWeaponReloadEnd.add([&] { weightAtEnd = setup.Layerweigh; });
    // Up to 720 frames, 12 s at 60 a second, but the loop ends with the first finished reload.
    // That is why just one shot is expected although the fire key stays down.
    for (int i = 0; i < 60 * 12 && ends.count == 0; ++i) {
        const int before = gun.AmmoLeft;
        const int startsBefore = starts.count;
        s.frame();
        // Ammo falls only through a shot and rises again through the refill, so a drop within one
        // frame marks the rocket leaving.
        if (gun.AmmoLeft < before) {
            ++shots;
            EXPECT_EQ(gun.AmmoLeft, 0);
            if (emptiedAt < 0.0) emptiedAt = engine::time();
        }
        // The negative start value means not yet seen, so only the first reload start is kept.
        if (starts.count > startsBefore && reloadAt < 0.0) reloadAt = engine::time();
        // Taken once, in the first frame at least half a second into the reload, when the 1 s
        // tween is about halfway.
        if (reloadAt > 0.0 && weightMidReload < 0.0 && engine::time() >= reloadAt + 0.5) weightMidReload = setup.Layerweigh;
    }
    ASSERT_EQ(shots, 1);
    ASSERT_EQ(starts.count, 1);
    EXPECT_EQ(gun.AmmoLeft, 1);  // refilled with one rocket
    EXPECT_EQ(gun.megazine, 4);
    ASSERT_GE(ends.count, 1);
    // The upper bound of 1.2 s leaves room for the frames around the counter's limit while still
    // catching a longer delay.
    EXPECT_GT(reloadAt - emptiedAt, 1.0);  // the counter has to pass the launcher's 1 s first
    EXPECT_LT(reloadAt - emptiedAt, 1.2);
    // The launcher layer's weight eases up over the reload's first second and is full at its end,
    // then eases back down.
    EXPECT_GT(weightMidReload, 0.2f);
    EXPECT_LT(weightMidReload, 0.95f);
    EXPECT_FLOAT_EQ(weightAtEnd, 1.0f);
    // Slightly more than the 1 s the tween back takes, so the weight has arrived at exactly 0.
    s.world.runUntil(engine::unscaledTime() + 1.1);
    EXPECT_FLOAT_EQ(setup.Layerweigh, 0.0f);
}

// ------------------------------------------------------------------------------------ start view

TEST(PlayerSettingsss, LimitsAtOnceAndTheStartViewAFifthOfASecondLater) {
    for (const bool turn : {true, false}) {
        SCOPED_TRACE(turn);
        CoverScene s("CoverRifleLevel");
        s.rig().setEnabled(false);  // its own look would clamp and ease the numbers under test
        // Must exist before the object is activated, since the first message is logged during
        // activation.
        engine::LogCapture log;
        Ref<SceneObject> o = SceneObject::create("PlayerSettings");
        o->setActive(false);
        PlayerSettingsss& c = o->add<PlayerSettingsss>();
        c.ChangeRotTo_Target = turn;
        c.cameraRigComponent = s.rig();
        c.startingCameraRotation = {0.0f, 90.0f, 0.0f};
        c.XRotation = 12.0f;
        c.minCamAngle = -45.0f;
        c.maxCamAngle = 50.0f;
        c.minCamAngleY = -10.0f;
        c.maxCamAngleY = 20.0f;
        o->setActive(true);
        const CameraRig::CameraSettings& limits = s.rig().cameraSettings;
        // minCamAngle and maxCamAngle land in the rig's X limits, while the pair ending in Y lands
        // in minAngle and maxAngle. Four different numbers make a mix-up show.
        EXPECT_FLOAT_EQ(limits.minAngleX, -45.0f);
        EXPECT_FLOAT_EQ(limits.maxAngleX, 50.0f);
        EXPECT_FLOAT_EQ(limits.minAngle, -10.0f);
        EXPECT_FLOAT_EQ(limits.maxAngle, 20.0f);
        EXPECT_TRUE(log.contains("~~~~~~~~~~~~~Camera Setting Changed~~~~~~~~~~"));
        EXPECT_EQ(PlayerSettingsss::instance.get(), &c);
        // 0.15 s is short of the 0.2 s delay and the further 0.1 s makes 0.25 s, so the start view
        // has to arrive between the two checks.
        s.world.runUntil(engine::unscaledTime() + 0.15);
        EXPECT_FALSE(log.contains("Camera Changes custom"));
        EXPECT_FLOAT_EQ(s.rig().newX, 0.0f);
        s.world.runUntil(engine::unscaledTime() + 0.1);
        EXPECT_TRUE(log.contains("Camera Changes custom"));
        // With ChangeRotTo_Target off, the delayed step still logs its message but leaves newX and
        // the rig's rotation as they were.
        EXPECT_FLOAT_EQ(s.rig().newX, turn ? 12.0f : 0.0f);
        EXPECT_NEAR(yawOf(s.rig().transform().rotation()), turn ? 90.0f : 0.0f, 1e-3f);
        // As many error entries as there are messages checked above, so nothing else was logged at
        // that level.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
    }
}

TEST(MPlayerSettings, SetsTheStartViewAtStartWithoutLimits) {
    CoverScene s("CoverRifleLevel");
    s.rig().setEnabled(false);
    // Kept to show at the end that this component leaves the limit alone.
    const float maxYaw = s.rig().cameraSettings.maxAngleX;
    // Created active, unlike the setups above: its fields are only needed at start, which waits
    // for the first frame.
    MPlayerSettings& c = SceneObject::create("MPlayerSettings")->add<MPlayerSettings>();
    c.cameraRigComponent = s.rig();
    c.startingCameraRotation = {0.0f, -40.0f, 0.0f};
    c.XRotation = -7.0f;
    s.frame();
    EXPECT_FLOAT_EQ(s.rig().newX, -7.0f);
    EXPECT_NEAR(yawOf(s.rig().transform().rotation()), -40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.rig().cameraSettings.maxAngleX, maxYaw);
}

// ------------------------------------------------------------------------------------ rail cart

TEST(RailDollyCart, RidesItsTrackAndTellsTheEndOnceARide) {
    struct Case {
        const char* name;
        bool looped;
        float start, speed;
        int ends;
    };
    // The track is 20 long, so a start at 20 is its far end. The last case stands on that end
    // without moving, which must not count as finishing a ride.
    for (const Case& c : {Case{"forward to the far end", false, 0.0f, 5.0f, 1}, Case{"back to the start", false, 20.0f, -5.0f, 1},
                          Case{"a looped track never ends", true, 0.0f, 5.0f, 0}, Case{"standing still", false, 20.0f, 0.0f, 0}}) {
        SCOPED_TRACE(c.name);
        CoverScene s("CoverRifleLevel");
        Ref<SceneObject> rail = SceneObject::create("Rail");
        // Moved 10 along Z so that a place on the track and its place in the world differ.
        rail->transform().setPosition({0.0f, 0.0f, 10.0f});
        engine::SplineTrack& track = rail->add<engine::SplineTrack>();
        track.setPoints({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 20.0f}}, c.looped);
        RailDollyCart& cart = SceneObject::create("Cart")->add<RailDollyCart>();
        cart.track = track;
        cart.position = c.start;
        cart.speed = c.speed;
        Raises ended;
        ended.hook(cart.OnCartEnded);
        s.frame();
        s.frame();
        if (c.speed > 0.0f && !c.looped) {
            // Carried along the track in world space.
            EXPECT_NEAR(cart.transform().position().z, 10.0f + cart.position, 1e-3f);
            // Two frames at speed 5 and 60 frames a second: 5 / 60 * 2, about 0.167.
            EXPECT_NEAR(cart.position, 5.0f / 60.0f * 2.0f, 1e-3f);
        }
        // At speed 5 the 20 units take 4 s, so for about 2 s the cart rests at the end; a count of
        // 1 shows that resting there does not raise the event again.
        s.world.runUntil(engine::unscaledTime() + 6.0);
        EXPECT_EQ(ended.count, c.ends);
        if (!c.looped && c.speed != 0.0f) {
            // The position is held exactly at the end it reached and does not run past it.
            EXPECT_FLOAT_EQ(cart.position, c.speed > 0.0f ? track.length() : 0.0f);
            // Sent back the other way, the next ride ends once more.
            cart.speed = -cart.speed;
            s.world.runUntil(engine::unscaledTime() + 6.0);
            EXPECT_EQ(ended.count, 2);
        }
    }
}

}  // namespace level_setups_test
