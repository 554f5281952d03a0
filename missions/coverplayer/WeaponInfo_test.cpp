#include "missions/coverplayer/WeaponInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/errors.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/selection/LevelSelectionController.h"
#include "hud/GamePlayUIController.h"
#include "missions/Projectile.h"
#include "missions/coverenemies/AIGUI.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/testing/CoverContentRoot.h"
#include "missions/testing/CoverScene.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using cover_test::CoverScene;
using engine::Key;
using engine::Vector3;
using engine::test::hasLine;
using engine::test::linesWith;

constexpr float oneFrame60 = 1.0f / 60.0f;
// Where the camera's line to the wall point meets the wall's front face (z 37.25).
constexpr Vector3 wallHit{0.5f + 5.5f * 39.75f / 40.0f, 1.6f, 37.25f};

// The gun magazine scene on a level: the rifle in the hands, the Kit 10 m ahead on the camera
// line, the wall at 40 m. The scene has run its first two frames (everything has started).
struct MagazineScene : CoverScene {
    explicit MagazineScene(std::string_view level = "CoverRifleLevel",
                           const std::function<void(CoverScene&)>& beforeStart = {})
        : CoverScene(level, beforeStart, "GunMagazineTest") {
        rifle().onWeaponReloadEvent.add([this] { ++started; });
        rifle().onWeaponReloadEnd.add([this] { ++ended; });
    }

    WeaponInfo& rifle() const { return *weapons().Rifle->object().find<WeaponInfo>(); }
    static engine::SceneObject& object(const char* name) { return *engine::findObject(name); }
    static WeaponInfo& kitGun() { return *object("KitGun").find<WeaponInfo>(); }
    static AIGUI& kitLabel() { return *object("Kit").find<AIGUI>(); }
    static GamePlayUIController& hud() { return *GamePlayUIController::instance.get(); }
    static bool fireButtonShown() { return hud().fireButton->activeSelf(); }
    static std::string ammoText() { return hud().currentAmmoTxt->text + hud().totalAmmoTxt->text; }
    static void pressReloadButton() { object("ReloadButton").find<engine::Button>()->onClick.raise(); }

    // Turns the main camera to `point` (the gun aims at what lies under the screen centre).
    void look(Vector3 point) const { camera().transform().lookAt(point); }
    static Vector3 kitPoint() { return {0.5f, 1.6f, 7.5f}; }
    static Vector3 wallPoint() { return {6.0f, 1.6f, 37.5f}; }

    // Frames run until `done` holds (checked after each), or -1 after `limit`.
    int runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (done()) return i;
        }
        return -1;
    }
    // Taps the reload control: pressed for one frame, released the next.
    void tapReload() {
        press(Key::R);
        frame();
        release(Key::R);
        frame();
    }

    int started = 0, ended = 0;
};

// ------------------------------------------------------------------------------ automatic reload

// The automatic reload of an emptied magazine, for each level kind: it starts on the first frame
// that begins with the delay counter past the threshold, fills the magazine 1.5 s later and ends
// 1 s (sniper 0.6 s) after that.
TEST(WeaponInfo, EmptyMagazineReloadsByItselfOnEveryLevelKind) {
    struct Case {
        const char* level;
        int magazineSize;  // the launcher holds one rocket
        float threshold;
        const char* delayLine;
        int endFrames;
        bool fireButtonBack;
        bool machineGun;
    };
    for (const Case& c : {Case{"CoverRifleLevel", 30, 2.0f, "ReloadDelay0  2", 60, true, false},
                          Case{"CoverSniperLevel", 30, 2.0f, "ReloadDelay0  2", 36, false, false},
                          Case{"CoverMGLevel", 30, 2.0f, "ReloadDelay0  2", 60, true, true},
                          Case{"CoverLauncherLevel", 1, 1.0f, "ReloadDelay0  1", 60, true, false}}) {
        SCOPED_TRACE(c.level);
        MagazineScene s(c.level);
        s.limiter().setEnabled(false);  // so the fire permission is the gun's alone
        WeaponInfo& gun = s.rifle();
        gun.Totalammo = c.magazineSize;
        gun.reloadDelay = c.threshold;
        IKControl& ik = *s.player().find<IKControl>();
        engine::LogCapture log;

        gun.AmmoLeft = 0;  // the last round left
        int frames = 0;
        float counterBefore = 0.0f;
        while (s.started == 0 && frames < 400) {
            counterBefore = gun.currentReloadDelay;
            s.frame();
            ++frames;
            if (s.started == 0) {
                ASSERT_LE(counterBefore, c.threshold) << "the counter passed without a reload";
            }
        }
        ASSERT_EQ(s.started, 1);
        EXPECT_GT(counterBefore, c.threshold);
        EXPECT_NEAR(frames, c.threshold * 60 + 2, 1);
        EXPECT_EQ(engine::test::linesExactly(log, c.delayLine), 1);
        EXPECT_FALSE(MagazineScene::fireButtonShown());
        EXPECT_FALSE(s.states().allowFire);
        EXPECT_TRUE(s.states().Aggressive);
        EXPECT_FALSE(gun.Setreload);
        EXPECT_EQ(ik.ikRightHandActive, !c.machineGun);
        EXPECT_EQ(s.input().Customaim, false);
        if (c.machineGun) {
            EXPECT_FALSE(s.animator().getBool("RIFLE"));
        }
        s.frame();
        EXPECT_TRUE(s.inState("Reload"));

        const int refill = s.runUntil([&] { return hasLine(log, "Reloading"); }, 200);
        EXPECT_NEAR(refill, 89, 1);  // 1.5 s after the start frame
        EXPECT_EQ(gun.AmmoLeft, c.magazineSize);
        EXPECT_EQ(gun.megazine, 1);
        EXPECT_EQ(MagazineScene::ammoText(), std::to_string(c.magazineSize) + "/" + std::to_string(c.magazineSize));
        EXPECT_TRUE(s.states().allowFire);
        EXPECT_EQ(s.ended, 0);
        EXPECT_FALSE(MagazineScene::fireButtonShown());

        const int end = s.runUntil([&] { return s.ended > 0; }, 200);
        EXPECT_NEAR(end, c.endFrames, 1);
        EXPECT_EQ(MagazineScene::fireButtonShown(), c.fireButtonBack);
        EXPECT_TRUE(ik.ikRightHandActive);
        EXPECT_EQ(s.input().Customaim, c.machineGun);  // put back only where the reload lowered it
        EXPECT_EQ(s.started, 1);
    }
}

// Conditions under which an empty magazine does not reload: the counter stands still.
TEST(WeaponInfo, EmptyMagazineWaitsWhileTheGunCannotReload) {
    struct Case {
        const char* name;
        std::function<void(MagazineScene&)> setUp;
    };
    for (const Case& c : {Case{"another gun in the hands", [](MagazineScene& s) { s.weapons().CurrentSlot = 0; }},
                          Case{"no spare magazine", [](MagazineScene& s) { s.rifle().megazine = 0; }},
                          Case{"time stands still", [](MagazineScene&) { engine::setTimeScale(0.0f); }},
                          Case{"the gun user has no input hub",
                               [](MagazineScene& s) { s.rifle().InputControlComponent = nullptr; }}}) {
        SCOPED_TRACE(c.name);
        MagazineScene s;
        c.setUp(s);
        s.frame();
        s.rifle().AmmoLeft = 0;
        s.frames(300);
        EXPECT_EQ(s.rifle().currentReloadDelay, 0.0f);
        EXPECT_EQ(s.started, 0);
        EXPECT_EQ(s.rifle().AmmoLeft, 0);
    }
}

// A busy animation (here a weapon change) when the counter passes: the counter starts over.
TEST(WeaponInfo, BusyAnimationWhenTheCounterPassesRestartsTheCount) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    gun.AmmoLeft = 0;
    s.runUntil([&] { return gun.currentReloadDelay > 1.8f; }, 200);
    s.animator().fire("SwitchWeapon");  // "BZWep" 1 for half a second
    s.runUntil([&] { return gun.currentReloadDelay == 0.0f; }, 30);
    EXPECT_GE(s.animator().getFloat("BZWep"), 0.05f);
    EXPECT_EQ(s.started, 0);
    s.frame();
    EXPECT_NEAR(gun.currentReloadDelay, oneFrame60, 1e-6f);  // counting again
    EXPECT_NEAR(s.runUntil([&] { return s.started > 0; }, 200), 121, 1);
}

// ------------------------------------------------------------------------------ the reload control

TEST(WeaponInfo, ReloadControlAddsOneFramePerPress) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    engine::LogCapture log;

    // A full magazine: the press that finds the counter past the threshold resets it, no reload.
    gun.currentReloadDelay = 2.1f;
    s.tapReload();
    EXPECT_EQ(gun.currentReloadDelay, 0.0f);
    EXPECT_EQ(s.started, 0);

    gun.AmmoLeft = 10;
    s.tapReload();
    EXPECT_NEAR(gun.currentReloadDelay, oneFrame60, 1e-6f);
    CoverScene::press(Key::R);  // holding counts its first frame only
    s.frames(30);
    CoverScene::release(Key::R);
    s.frame();
    EXPECT_NEAR(gun.currentReloadDelay, 2 * oneFrame60, 1e-6f);
    EXPECT_EQ(s.started, 0);

    int presses = 2;
    while (s.started == 0 && presses < 200) {
        const float before = gun.currentReloadDelay;
        s.tapReload();
        ++presses;
        if (s.started == 0) {
            ASSERT_LE(before, gun.reloadDelay);
        } else {
            EXPECT_GT(before, gun.reloadDelay);
        }
    }
    EXPECT_NEAR(presses, 122, 1);
    EXPECT_TRUE(hasLine(log, "ReloadDelay0  2"));
    EXPECT_NEAR(s.runUntil([&] { return gun.AmmoLeft == 30; }, 200), 89, 2);
    EXPECT_EQ(gun.megazine, 1);
}

TEST(WeaponInfo, ReloadControlNeedsASpareMagazine) {
    MagazineScene s;
    s.rifle().AmmoLeft = 10;
    s.rifle().megazine = 0;
    s.tapReload();
    EXPECT_EQ(s.rifle().currentReloadDelay, 0.0f);
}

// ------------------------------------------------------------------------------ the HUD's button

TEST(WeaponInfo, ReloadButtonTable) {
    struct Case {
        const char* name;
        int ammo, spares;
        bool busy;     // a weapon change plays
        bool reloads;
        int sparesAfter;
        const char* ammoTextAfter;
    };
    for (const Case& c : {Case{"full magazine", 30, 2, false, false, 2, ""},
                          Case{"half full", 15, 2, false, true, 1, "30/30"},
                          Case{"no spare magazine", 15, 0, false, true, -1, "30/-30"},
                          Case{"during a busy animation", 15, 2, true, true, 1, "30/30"}}) {
        SCOPED_TRACE(c.name);
        MagazineScene s;
        s.limiter().setEnabled(false);
        WeaponInfo& gun = s.rifle();
        gun.AmmoLeft = c.ammo;
        gun.megazine = c.spares;
        if (c.busy) {
            s.animator().fire("SwitchWeapon");
            s.frame();
            ASSERT_GE(s.animator().getFloat("BZWep"), 0.05f);
        }
        engine::LogCapture log;
        MagazineScene::pressReloadButton();
        EXPECT_EQ(s.started, c.reloads ? 1 : 0);
        EXPECT_EQ(hasLine(log, "Weapon Reloading"), c.reloads);
        EXPECT_EQ(s.states().allowFire, !c.reloads);
        EXPECT_TRUE(MagazineScene::fireButtonShown());  // this road leaves the fire button alone
        if (!c.reloads) {
            s.frames(120);
            EXPECT_EQ(gun.AmmoLeft, c.ammo);
            EXPECT_FALSE(hasLine(log, "Reloading"));
            continue;
        }
        EXPECT_TRUE(s.states().Aggressive);
        if (!c.busy) {
            s.frame();
            EXPECT_TRUE(s.inState("Reload"));  // the trigger reached the gun user's animator
        }
        const int refill = s.runUntil([&] { return hasLine(log, "Reloading"); }, 200);
        EXPECT_NEAR(refill, c.busy ? 90 : 89, 1);
        EXPECT_EQ(gun.AmmoLeft, 30);
        EXPECT_EQ(gun.megazine, c.sparesAfter);
        EXPECT_EQ(MagazineScene::ammoText(), c.ammoTextAfter);
        EXPECT_TRUE(MagazineScene::fireButtonShown());
    }
}

// A second press while a reload is under way would spend another spare magazine for one refill.
TEST(WeaponInfo, ReloadButtonDuringAReloadDoesNothing) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    gun.AmmoLeft = 5;
    engine::LogCapture log;
    MagazineScene::pressReloadButton();
    s.frames(30);
    MagazineScene::pressReloadButton();
    s.frames(150);
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.ended, 1);
    EXPECT_EQ(linesWith(log, "Weapon Reloading"), 1);
    EXPECT_EQ(engine::test::linesExactly(log, "Reloading"), 1);
    EXPECT_EQ(gun.megazine, 1);
    // Once it is complete the button works again.
    gun.AmmoLeft = 5;
    MagazineScene::pressReloadButton();
    EXPECT_EQ(s.started, 2);
}

// The automatic reload under way: the button adds nothing.
TEST(WeaponInfo, ReloadButtonDuringTheAutomaticReloadDoesNothing) {
    MagazineScene s;
    s.rifle().AmmoLeft = 0;
    s.runUntil([&] { return s.started > 0; }, 200);
    MagazineScene::pressReloadButton();
    s.frames(200);
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.rifle().megazine, 1);
}

// ------------------------------------------------------------------------------ restock

TEST(WeaponInfo, RestockGivesSevenSpareMagazines) {
    for (int spares : {9, 0, -1}) {
        SCOPED_TRACE(spares);
        MagazineScene s;
        s.rifle().megazine = spares;
        s.rifle().Restock();
        EXPECT_EQ(s.rifle().megazine, 7);
    }
    // After a restock from below zero an empty magazine reloads again.
    MagazineScene s;
    s.rifle().megazine = -1;
    s.rifle().AmmoLeft = 0;
    s.frames(200);
    EXPECT_EQ(s.started, 0);
    s.rifle().Restock();
    s.frames(250);
    EXPECT_EQ(s.rifle().AmmoLeft, 30);
    EXPECT_EQ(s.rifle().megazine, 6);
}

// ------------------------------------------------------------------------------ spray

TEST(WeaponInfo, SprayAddsTheDrawnStepsWithinHalfItsScale) {
    struct Case {
        const char* name;
        bool kit;
        float halfRange;
    };
    for (const Case& c : {Case{"the player's rifle", false, 0.25f}, Case{"a navigation-mesh enemy's gun", true, 1.25f}}) {
        SCOPED_TRACE(c.name);
        MagazineScene s;
        WeaponInfo& gun = c.kit ? MagazineScene::kitGun() : s.rifle();
        engine::Random::seed(7);
        std::vector<float> draws;
        for (int i = 0; i < 20; ++i) draws.push_back(engine::Random::value());
        engine::Random::seed(7);
        float x = 0.0f, y = 0.0f;
        for (int shot = 0; shot < 10; ++shot) {
            const float beforeX = gun.XRotation, beforeY = gun.YRotation;
            gun.BulletSpray();
            const float dx = gun.XRotation - beforeX, dy = gun.YRotation - beforeY;
            EXPECT_LE(std::abs(dx), c.halfRange);
            EXPECT_LE(std::abs(dy), c.halfRange);
            EXPECT_NEAR(dx, (draws[2 * shot] - 0.5f) * c.halfRange * 2, 1e-5f);  // u first, then w
            EXPECT_NEAR(dy, (draws[2 * shot + 1] - 0.5f) * c.halfRange * 2, 1e-5f);
            x += dx;
            y += dy;
        }
        EXPECT_NEAR(gun.XRotation, x, 1e-5f);
        EXPECT_NEAR(gun.YRotation, y, 1e-5f);
    }
}

TEST(WeaponInfo, MuzzleCarriesTheSprayWhileTheGunIsInTheHands) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    CoverScene::press(Key::Z);  // the firing pose: the hub keeps the spray
    s.runUntil([&] { return s.animator().getFloat("FireFree") > 0.5f; }, 120);
    gun.XRotation = 3.0f;
    gun.YRotation = -2.0f;
    s.frame();
    EXPECT_LT(engine::Quaternion::angle(gun.bulletspawn->localRotation(), engine::Quaternion::fromEuler(3.0f, -2.0f, 0.0f)),
              1e-3f);
    // Another gun in the hands: this one's muzzle is left as it is.
    s.weapons().CurrentSlot = 0;
    s.frame();
    gun.XRotation = 9.0f;
    s.frame();
    EXPECT_LT(engine::Quaternion::angle(gun.bulletspawn->localRotation(), engine::Quaternion::fromEuler(3.0f, -2.0f, 0.0f)),
              1e-3f);
}

// The spray builds up over a burst and the next burst's first shot leaves at the aim point.
TEST(WeaponInfo, BurstEmptiesReloadsAndFiresAgainWithFreshSpray) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    s.look({12.0f, 1.6f, 37.5f});  // well clear of the Kit, seen from the muzzle too
    CoverScene::press(Key::Z);
    CoverScene::press(Key::LeftControl);
    ASSERT_GT(s.runUntil([&] { return gun.AmmoLeft == 29; }, 200), 0);
    float sprayAfterFirst = std::abs(gun.XRotation) + std::abs(gun.YRotation);
    ASSERT_GT(s.runUntil([&] { return gun.AmmoLeft == 0; }, 600), 0);
    EXPECT_GT(std::abs(gun.XRotation) + std::abs(gun.YRotation), sprayAfterFirst);  // grew over the burst
    ASSERT_GT(s.runUntil([&] { return gun.AmmoLeft == 30; }, 400), 0);  // reloaded by itself, fire held
    EXPECT_GT(s.runUntil([&] { return gun.AmmoLeft < 30; }, 200), 0);   // and fires again
    EXPECT_EQ(gun.megazine, 1);

    // Released: the pose ends and the spray goes back to 0; the next first shot hits the aim point.
    CoverScene::release(Key::LeftControl);
    CoverScene::release(Key::Z);
    s.frames(60);
    EXPECT_EQ(gun.XRotation, 0.0f);
    EXPECT_EQ(gun.YRotation, 0.0f);
    const int before = gun.AmmoLeft;
    CoverScene::press(Key::Z);
    CoverScene::press(Key::LeftControl);
    ASSERT_GT(s.runUntil([&] { return gun.AmmoLeft < before; }, 200), 0);
    const auto& bullets = ImpactsPoolManager::instance->objRegistry[static_cast<size_t>(ImpactObjects::SpawnBullet)].pooledObjs;
    const Projectile* latest = nullptr;
    for (const auto& b : bullets)
        if (b && b->activeSelf()) latest = b->find<Projectile>();
    ASSERT_TRUE(latest);
    EXPECT_LT(Vector3::distance(latest->onBulletReachEvent.hit.point, gun.crosshairPoint), 0.3f);
}

// ------------------------------------------------------------------------------ barrel

TEST(WeaponInfo, BarrelRollsBySpeedDegreesAboutItsForwardAxis) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    engine::Transform& barrel = *gun.miniGunBarrel;
    gun.speed = 12.0f;
    const engine::Quaternion before = barrel.localRotation();
    const Vector3 axis = barrel.forward();
    gun.RotateMiniGunBarrel(false);  // released: it slows by 3/7 degrees per frame each second
    EXPECT_NEAR(gun.speed, 12.0f - 3.0f / 7.0f * oneFrame60, 1e-5f);
    EXPECT_NEAR(engine::Quaternion::angle(before, barrel.localRotation()), gun.speed, 1e-3f);
    EXPECT_LT(Vector3::distance(barrel.forward(), axis), 1e-5f);  // a roll: the axis stays
    gun.speed = 0.001f;  // down to a standstill
    gun.RotateMiniGunBarrel(false);
    EXPECT_EQ(gun.speed, 0.0f);
}

// ------------------------------------------------------------------------------ aim point

// What the ray from 3 m ahead of the camera meets, step by step in one scene.
TEST(WeaponInfo, AimPointFollowsWhatLiesUnderTheScreenCentre) {
    MagazineScene s;
    s.rigByHand();  // the camera is placed here
    WeaponInfo& gun = s.rifle();
    const engine::Camera& camera = s.camera();
    auto origin = [&] { return camera.transform().position() + camera.transform().forward() * 3.0f; };
    auto spawnerFaces = [&](Vector3 point) {
        const engine::Transform& spawner = *gun.BulletSpawner;
        return Vector3::distance(spawner.forward(), (point - spawner.position()).normalized()) < 1e-3f;
    };
    engine::SceneObject& kit = MagazineScene::object("Kit");
    struct AimRow {
        const char* name;
        std::function<void()> aim;
        std::function<Vector3()> expected;
        bool kitAimed;
        bool label;
    };
    Vector3 kitHit;
    const std::vector<AimRow> rows = {
        {"nothing", [&] { s.look(camera.transform().position() + Vector3{0.0f, 10.0f, 0.1f}); },
         [&] { return origin() + camera.transform().forward() * 100.0f; }, false, false},
        {"the wall", [&] { s.look(MagazineScene::wallPoint()); }, [] { return wallHit; }, false, false},
        {"the Kit", [&] { s.look(MagazineScene::kitPoint()); }, [] { return Vector3{0.5f, 1.6f, 7.3f}; }, true, true},
        {"the wall again", [&] { s.look(MagazineScene::wallPoint()); }, [] { return wallHit; }, true, false},
    };
    for (const AimRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.aim();
        s.frames(3);
        const Vector3 expected = row.expected();
        EXPECT_LT(Vector3::distance(gun.crosshairPoint, expected), 0.02f) << engine::toText(gun.crosshairPoint);
        EXPECT_EQ(gun.last_PersonAimed.get(), row.kitAimed ? &kit : nullptr);
        EXPECT_EQ(MagazineScene::kitLabel().TurnONGUI, row.label);
        EXPECT_TRUE(spawnerFaces(gun.crosshairPoint));
        if (row.label) kitHit = gun.crosshairPoint;
    }

    // A box 2 m ahead of the camera is behind the ray's start.
    s.look(MagazineScene::kitPoint());
    engine::SceneObject& box = *engine::SceneObject::create("NearBox");
    box.transform().setPosition(camera.transform().position() + Vector3{0.0f, 0.0f, 2.0f});
    box.add<engine::BoxCollider>().setSize({1.0f, 1.0f, 0.2f});
    s.frames(3);
    EXPECT_LT(Vector3::distance(gun.crosshairPoint, kitHit), 0.02f);
    EXPECT_TRUE(MagazineScene::kitLabel().TurnONGUI);

    // The player's own body: the aim stays on the Kit, its label goes off.
    engine::Transform& holder = *camera.transform().parent();
    holder.setPosition({0.0f, 1.0f, -5.0f});
    s.look(s.player().transform().position() + Vector3{0.0f, 1.0f, 0.0f});
    s.frames(3);
    engine::Hit hit;
    ASSERT_TRUE(engine::Physics::castRay(origin(), camera.transform().forward(), hit));
    ASSERT_EQ(&hit.collider->object(), &s.player());
    EXPECT_LT(Vector3::distance(gun.crosshairPoint, kitHit), 0.02f);
    EXPECT_FALSE(MagazineScene::kitLabel().TurnONGUI);
    EXPECT_EQ(gun.last_PersonAimed.get(), &kit);

    // Time stands still: no physics step, nothing changes.
    holder.setLocalPosition({0.5f, 0.0f, -2.5f});
    s.look(MagazineScene::kitPoint());
    s.frames(3);
    ASSERT_TRUE(MagazineScene::kitLabel().TurnONGUI);
    engine::setTimeScale(0.0f);
    s.look(MagazineScene::wallPoint());
    s.frames(10);
    EXPECT_LT(Vector3::distance(gun.crosshairPoint, kitHit), 0.02f);
    EXPECT_TRUE(MagazineScene::kitLabel().TurnONGUI);
}

// A marked collider that names no character counts as any other surface.
TEST(WeaponInfo, MarkerWithoutCharacterIsAnyOtherHit) {
    MagazineScene s;
    MagazineScene::object("Body").find<Hitmark>()->HealthScript = nullptr;
    s.look(MagazineScene::kitPoint());
    s.frames(3);
    EXPECT_LT(Vector3::distance(s.rifle().crosshairPoint, {0.5f, 1.6f, 7.3f}), 0.02f);
    EXPECT_FALSE(s.rifle().last_PersonAimed);
    EXPECT_FALSE(MagazineScene::kitLabel().TurnONGUI);
}

// ------------------------------------------------------------------------------ HUD

// Only the cover player's own guns speak to the HUD.
TEST(WeaponInfo, OnlyThePlayersGunsPushTheirAmmunition) {
    MagazineScene s("CoverRifleLevel", [](CoverScene&) {
        // The pistol, which would push last, stays out of it.
        WeaponControl::instance->Pistol->object().find<WeaponInfo>()->setEnabled(false);
    });
    EXPECT_EQ(MagazineScene::ammoText(), "30/60");  // the rifle, not the Kit's gun started after it
    WeaponInfo& kit = MagazineScene::kitGun();
    kit.Reload();
    EXPECT_EQ(kit.AmmoLeft, 20);
    EXPECT_EQ(MagazineScene::ammoText(), "30/60");
    s.frames(70);  // its reload end runs without the HUD's ammunition
    EXPECT_EQ(MagazineScene::ammoText(), "30/60");
}

// A navigation-mesh enemy's reload leaves the fire flags of anyone alone, and its gun, without an
// input hub, neither reloads by itself nor aims.
TEST(WeaponInfo, EnemyGunWithoutInputHubNeitherReloadsNorAims) {
    MagazineScene s;
    WeaponInfo& kit = MagazineScene::kitGun();
    kit.AmmoLeft = 0;
    const engine::Quaternion spawner = kit.BulletSpawner->rotation();
    s.frames(300);
    EXPECT_EQ(kit.AmmoLeft, 0);
    EXPECT_EQ(kit.currentReloadDelay, 0.0f);
    EXPECT_EQ(engine::Quaternion::angle(spawner, kit.BulletSpawner->rotation()), 0.0f);
}

// ------------------------------------------------------------------------------ missing parts

TEST(WeaponInfo, MissingPartsSkipTheirStepsOnly) {
    struct Case {
        const char* name;
        const char* level;
        std::function<void(CoverScene&)> beforeStart;
        int endFrames;
        bool hudShows;
        int warnings;
    };
    auto drop = [](auto* component) {
        if (component) engine::destroy(*component);
    };
    for (const Case& c :
         {Case{"no hand-over: the rifle's rules on a sniper level", "CoverSniperLevel",
               [&](CoverScene&) { drop(LevelSelectionController::instance.get()); }, 60, true, 1},
          Case{"no level selected", "", {}, 60, true, 1},
          Case{"no animator", "CoverMGLevel", [&](CoverScene& s) { drop(s.player().find<engine::Animator>()); }, 60, true, 0},
          Case{"no hand IK", "CoverMGLevel", [&](CoverScene& s) { drop(s.player().find<IKControl>()); }, 60, true, 0},
          Case{"no HUD", "CoverRifleLevel", [&](CoverScene&) { drop(GamePlayUIController::instance.get()); }, 60,
               false, 0}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        const int engineErrors = engine::engineErrorCount();
        MagazineScene s(c.level, c.beforeStart);
        s.rifle().AmmoLeft = 0;
        ASSERT_GT(s.runUntil([&] { return s.started > 0; }, 200), 0);
        EXPECT_GT(s.runUntil([&] { return s.rifle().AmmoLeft == 30; }, 200), 0);
        EXPECT_NEAR(s.runUntil([&] { return s.ended > 0; }, 200), c.endFrames, 1);
        EXPECT_EQ(engine::engineErrorCount(), engineErrors);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, "Level weapon:"), c.warnings);
        if (c.hudShows) {
            EXPECT_TRUE(MagazineScene::fireButtonShown());
        }
    }
}

using WeaponInfoContent = cover_test::CoverContentRoot;

TEST_F(WeaponInfoContent, LevelWithAnUnknownGunReloadsLikeTheRifle) {
    copyContentWith("data/LevelDataFile/OddGunLevel.json", R"({"weaponType": 9, "isSniperMode": true, "modeType": 3})");
    engine::LogCapture log;
    MagazineScene s("OddGunLevel");
    s.rifle().AmmoLeft = 0;
    s.runUntil([&] { return s.started > 0; }, 200);
    s.runUntil([&] { return s.rifle().AmmoLeft == 30; }, 200);
    EXPECT_NEAR(s.runUntil([&] { return s.ended > 0; }, 200), 60, 1);
    EXPECT_TRUE(MagazineScene::fireButtonShown());
    EXPECT_EQ(linesWith(log, engine::LogLevel::Warning, "OddGunLevel"), 1);
}

TEST_F(WeaponInfoContent, MalformedLevelReloadsLikeTheRifle) {
    copyContentWith("data/LevelDataFile/Broken.json", "{\"weaponType\": ");
    engine::LogCapture log;
    MagazineScene s("Broken");
    EXPECT_TRUE(log.contains("data asset 'Broken'"));
    s.rifle().AmmoLeft = 0;
    s.runUntil([&] { return s.started > 0; }, 200);
    s.runUntil([&] { return s.rifle().AmmoLeft == 30; }, 200);
    EXPECT_NEAR(s.runUntil([&] { return s.ended > 0; }, 200), 60, 1);
}

// ------------------------------------------------------------------------------ steady frames

TEST(WeaponInfo, BurstWithTheAimMovingAllocatesNothing) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    gun.AmmoLeft = 100000;
    CoverScene::press(Key::Z);
    CoverScene::press(Key::LeftControl);
    // Warm-up: every pooled bullet and impact used, the input hub's stance timers (one call a
    // frame for 15 s) in the engine's call list, the label switched both ways.
    for (int i = 0; i < 16 * 60; ++i) {
        if (i % 30 == 0) s.look(i % 60 == 0 ? MagazineScene::kitPoint() : MagazineScene::wallPoint());
        s.frame();
    }
    const int ammo = gun.AmmoLeft;
    engine::test::AllocationScope allocations;
    for (int i = 0; i < 300; ++i) {
        if (i % 30 == 0) s.look(i % 60 == 0 ? MagazineScene::kitPoint() : MagazineScene::wallPoint());
        s.frame();
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_LT(gun.AmmoLeft, ammo - 10);
    EXPECT_EQ(s.started, 0);
}

TEST(WeaponInfo, AutomaticReloadCycleAllocatesNothing) {
    MagazineScene s;
    WeaponInfo& gun = s.rifle();
    gun.megazine = 5;
    gun.AmmoLeft = 0;
    s.runUntil([&] { return s.ended == 1; }, 400);
    s.world.runUntil(engine::unscaledTime() + 16.0);  // the stance timers of the reload have filled the call list
    engine::Log::setEnabled(false);
    gun.AmmoLeft = 0;
    engine::test::AllocationScope allocations;
    const int frames = s.runUntil([&] { return s.ended == 2; }, 400);
    const uint64_t count = allocations.count();
    engine::Log::setEnabled(true);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(gun.megazine, 3);
}

}  // namespace
