/*
 * Tests the weapon hub inside a whole running scene: keys are pressed, frames are run, and the
 * results are read from the pools, the HUD, the animator and the characters. `WeaponScene`
 * supplies the steps most tests share: aim, wait for the pose, fire, wait for a round to leave.
 * Frames last 1/60 s, so delays and flights are checked as frame counts worked out from the
 * settings. The groups go from slots and the fire loop through shots, shake, bad input, machine
 * gun, launcher and sniper to gun placement, the final bullet and allocation-free frames.
 */
#include "missions/coverplayer/WeaponControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "missions/CharacterHealth.h"
#include "missions/Projectile.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/GrenadeController.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/Limiter.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/testing/CoverContentRoot.h"
#include "missions/testing/CoverScene.h"
#include "player/CrossHairController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using cover_test::CoverScene;
using engine::Key;
using engine::Vector3;

// The weapon test scene on a level, its pools filled (one entry a frame from the start).
struct WeaponScene : CoverScene {
    // `beforeStart` lets a test change the scene before its components start, for example to empty
    // a pool before it is filled.
    explicit WeaponScene(std::string_view level = "CoverRifleLevel",
                         const std::function<void(CoverScene&)>& beforeStart = {})
        : CoverScene(level, beforeStart, "CoverWeaponTest") {
        frames(15);
    }

    // The rifle's own info, whichever gun is held. It equals `weaponInfo` here, because the hub
    // takes that link from the rifle in its first frames.
    WeaponInfo& rifle() const { return *weapons().Rifle->object().find<WeaponInfo>(); }
    static engine::SceneObject& object(const char* name) { return *engine::findObject(name); }
    static Vector3 at(const char* name, Vector3 offset = {}) {
        return object(name).transform().position() + offset;
    }
    static CharacterHealth& health(const char* name) { return *object(name).find<CharacterHealth>(); }
    static const std::vector<engine::Ref<engine::SceneObject>>& pool(ImpactObjects kind) {
        return ImpactsPoolManager::instance->objRegistry[static_cast<size_t>(kind)].pooledObjs;
    }
    // Counts objects switched on, which for bullets means in flight, since a bullet that arrives
    // or expires is switched off.
    static int activeIn(ImpactObjects kind) {
        int n = 0;
        for (const auto& o : pool(kind)) n += o && o->activeSelf();
        return n;
    }
    // The pooled sound playing `clip`, or null.
    static engine::AudioSource* soundOf(const char* clip) {
        // A pooled source keeps its last clip, so the clip alone proves nothing: the object must
        // also be switched on and the source playing.
        for (const auto& o : pool(ImpactObjects::AudioSources))
            if (auto* s = o ? o->find<engine::AudioSource>() : nullptr)
                if (o->activeSelf() && s->clip == engine::AudioClip::find(clip) && s->isPlaying()) return s;
        return nullptr;
    }

    // Holds aim and fire at `point` until the firing pose is ready; returns the frames it took.
    int aimAndFireAt(Vector3 point) {
        // The keys stay pressed on return, so a test that wants the gun to stop has to release
        // them itself.
        aimAt(point);
        press(Key::Z);
        press(Key::LeftControl);
        return runUntil([&] { return animator().getFloat("FireFree") > 0.5f; }, 120);
    }
    // Frames run until `done` holds (checked after each), or -1 after `limit`.
    int runUntil(const std::function<bool()>& done, int limit) {
        // The condition is tested after a frame and not before the first, so the smallest result
        // is 1 even if it already held on entry.
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (done()) return i;
        }
        return -1;
    }
    // Frames until the next shot leaves the gun (its magazine loses a round).
    int untilShot(int limit = 400) {
        // Watches the round count, because hits, misses and rockets lower it alike while a bullet
        // shows up only on a hit. An empty click does not count as a shot. Before the hub has
        // taken its gun the rifle's count is used.
        const int before = weapons().weaponInfo ? weapons().weaponInfo->AmmoLeft : rifle().AmmoLeft;
        return runUntil([&, before] { return weapons().weaponInfo->AmmoLeft < before; }, limit);
    }
    // Aims at `point` until the gun has settled in its aim pose, fires one shot without the wait
    // and lets go; returns where the pooled bullet started.
    Vector3 shootAt(Vector3 point) {
        // The changed delay stays for the rest of the test, and the aim key stays down on return:
        // the gun is still aimed afterwards, with only fire released.
        weapons().fireDelay = 0.0f;
        aimAt(point);
        press(Key::Z);
        // The rifle eases into its aim pose by 14/60 of the gap a frame. Sixty such steps leave
        // about a ten-millionth of it, so the muzzle read next no longer moves.
        frames(60);
        // Read before the shot, while no recoil has displaced the gun yet.
        const Vector3 muzzle = weapons().weaponInfo->realisticBulletTransform->position();
        press(Key::LeftControl);
        untilShot();
        release(Key::LeftControl);
        return muzzle;
    }
};

// The length of one test frame; the expected values below are built from it.
constexpr float frame60 = 1.0f / 60.0f;

// ------------------------------------------------------------------------------ slots

TEST(WeaponControl, SwitchWeaponMovesTheSlot) {
    // `expected` is the slot right after the call, before a frame runs; that is why a 2 can still
    // be seen, which the next placement would turn into 0.
    struct Case {
        const char* name;
        int slot, change;
        bool aiming;
        int expected;
        bool switched;
    };
    for (const Case& c : {Case{"down from the pistol gives the rifle", 0, -1, false, 1, true},
                          Case{"up from the rifle gives 2", 1, 1, false, 2, true},
                          Case{"down from the rifle gives the pistol", 1, -1, false, 0, true},
                          Case{"nothing while aiming", 1, 1, true, 1, false}}) {
        SCOPED_TRACE(c.name);
        CoverScene scene;
        scene.weapons().CurrentSlot = c.slot;
        scene.states().Aiming = c.aiming;
        scene.weapons().SwitchWeapon(c.change);
        EXPECT_EQ(scene.weapons().CurrentSlot, c.expected);
        // The aiming flag is dropped before the frame, so that in the aiming case a missing switch
        // is due to the refused call and not to the stance.
        scene.states().Aiming = false;
        scene.frame();  // the trigger takes the animator into its busy state
        EXPECT_EQ(scene.inState("Busy"), c.switched);
    }
}

// The slot swaps the held and the holstered gun, but the gun that fires is found once and kept, so
// after the change the pistol is in the hands and the rifle's info still drives the shots.
TEST(WeaponControl, SlotPicksTheGunInTheHandsAndTheFiringGunStays) {
    WeaponScene s;
    engine::SceneObject& rifle = s.weapons().Rifle->object();
    engine::SceneObject& pistol = s.weapons().Pistol->object();
    EXPECT_EQ(s.weapons().CurrentGun.get(), &rifle);
    EXPECT_EQ(s.weapons().HolsterGun.get(), &pistol);
    EXPECT_EQ(s.weapons().weaponInfo.get(), rifle.find<WeaponInfo>());
    s.weapons().CurrentSlot = 0;
    s.frame();
    EXPECT_EQ(s.weapons().CurrentGun.get(), &pistol);
    EXPECT_EQ(s.weapons().HolsterGun.get(), &rifle);
    EXPECT_EQ(s.weapons().weaponInfo.get(), rifle.find<WeaponInfo>());  // taken once
}

// ------------------------------------------------------------------------------ fire loop

TEST(WeaponControl, AimedFireWaitsForThePoseThenFollowsTheRate) {
    WeaponScene s;
    ASSERT_GT(s.aimAndFireAt(WeaponScene::at("Wall", {0, 1.5f, 0})), 0);
    // Three seconds are 180 frames; the count has to exceed the delay, which takes one more. The
    // tolerance of one frame covers the rounding of the summed frame times.
    EXPECT_NEAR(s.untilShot(), 181, 1);  // 3 s of pose held, then the first frame past it
    const GamePlayUIController& hud = *GamePlayUIController::instance;
    EXPECT_EQ(hud.currentAmmoTxt->text, "29");
    // The reserve is a product of two settings of the gun and does not fall with a single round.
    EXPECT_EQ(hud.totalAmmoTxt->text, "/90");
    // 0.7 s at 60 frames per second are 42 frames. The wait for the pose is not repeated while
    // fire stays held.
    for (int shot = 0; shot < 3; ++shot) EXPECT_NEAR(s.untilShot(), 42, 1) << shot;  // every 0.7 s
    EXPECT_NE(s.rifle().XRotation, 0.0f);  // spray built up over the burst

    CoverScene::release(Key::LeftControl);
    s.frame();
    // The release sets the count to 0, and the pose, still held by aiming, adds one frame time in
    // the same run; hence at most one frame and not exactly zero.
    EXPECT_LE(s.weapons().currentFireDelay, frame60);  // restarted: the held pose counts afresh
    CoverScene::press(Key::LeftControl);
    EXPECT_NEAR(s.untilShot(), 181, 1);
    CoverScene::release(Key::LeftControl);
    CoverScene::release(Key::Z);
    // The spray is cleared only by a fire loop that reads the lowered pose, so one more frame is
    // run after it has dropped.
    s.runUntil([&] { return s.animator().getFloat("FireFree") <= 0.5f; }, 60);
    s.frame();
    EXPECT_EQ(s.rifle().XRotation, 0.0f);
    EXPECT_EQ(s.rifle().YRotation, 0.0f);
}

// Without aiming the loop sets the count back to zero after a shot, so the gap is the full wait of
// 181 frames and not the 42 of the fire rate.
TEST(WeaponControl, BlindFireWaitsAgainAfterEveryShot) {
    WeaponScene s;
    s.coverByHand();
    s.cover().Cover = true;
    s.coverByHand();
    s.states().InCover = true;
    s.aimAt(WeaponScene::at("Wall", {0, 1.5f, 0}));
    CoverScene::press(Key::LeftControl);
    s.untilShot();
    EXPECT_NEAR(s.untilShot(), 181, 1);
    EXPECT_NEAR(s.untilShot(), 181, 1);
}

TEST(WeaponControl, BlockedAimStopsTheFireLoop) {
    WeaponScene s;
    s.compassByHand();  // the blocked aim is set here
    s.weapons().BlockedAim = true;
    s.aimAndFireAt(WeaponScene::at("Wall", {0, 1.5f, 0}));
    // 300 frames are well past the 181 an unblocked gun needs, so the missing shot is due to the
    // block.
    EXPECT_EQ(s.untilShot(300), -1);
    // Exactly zero, because a blocked aim skips the whole loop, the counting included.
    EXPECT_EQ(s.weapons().currentFireDelay, 0.0f);
}

TEST(WeaponControl, EmptyMagazineClicksUntilRefilled) {
    WeaponScene s;
    s.rifle().AmmoLeft = 0;
    s.rifle().megazine = 0;  // no spare magazine: the gun does not reload itself
    s.aimAndFireAt(WeaponScene::at("Wall", {0, 1.5f, 0}));
    // The click comes only after the usual wait for the pose, which is why the limit is 300
    // frames.
    const int frames = s.runUntil([] { return WeaponScene::soundOf("CoverEmptyClick") != nullptr; }, 300);
    ASSERT_GT(frames, 0);
    EXPECT_FLOAT_EQ(WeaponScene::soundOf("CoverEmptyClick")->volume(), 1.0f);
    EXPECT_EQ(s.rifle().AmmoLeft, 0);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
    EXPECT_EQ(WeaponScene::soundOf("CoverRifleShot"), nullptr);
    s.rifle().AmmoLeft = 5;
    // A click pushes the next shot back like a shot does, so the refilled gun fires after 42
    // frames and not at once.
    EXPECT_NEAR(s.untilShot(), 42, 1);
}

// ------------------------------------------------------------------------------ shots

TEST(WeaponControl, MissedShotSpendsRoundAndSoundButMakesNoBullet) {
    WeaponScene s;
    // A point high in the air, where the ray finds nothing.
    s.shootAt({0.0f, 100.0f, 20.0f});
    EXPECT_EQ(s.rifle().AmmoLeft, 29);
    EXPECT_NE(WeaponScene::soundOf("CoverRifleShot"), nullptr);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
    // The flash is tied to a hit: a miss leaves the method before it is played, although the round
    // and the sound are spent.
    EXPECT_FALSE(s.weapons().customMuzzleFlash->isPlaying());
}

TEST(WeaponControl, ShotAtTheWallShowsTheMetalImpactWhereTheBulletArrives) {
    WeaponScene s;
    // The offset puts the point on the face of the wall turned to the player, so the impact can be
    // compared with it to within 5 cm.
    const Vector3 point = WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f});
    s.shootAt(point);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 1);
    EXPECT_TRUE(s.weapons().customMuzzleFlash->isPlaying());
    const Projectile& bullet = *WeaponScene::pool(ImpactObjects::SpawnBullet)[0]->find<Projectile>();
    // Copied now, because the bullet goes back to its pool on arrival and may be reset there.
    const float distance = bullet.Distance;
    const int frames = s.runUntil([] { return WeaponScene::activeIn(ImpactObjects::Metal) > 0; }, 60);
    // It flew its distance less the arrival threshold, a frame of 100/60 m at a time.
    EXPECT_GE(frames * 100.0f / 60.0f, distance - 1.0f);
    // Together the two bounds fix the exact frame. For a distance of 19 m, 18 m have to be flown
    // at 1.67 m a frame: ten frames cover 16.7 m, eleven cover 18.3 m, so the impact would show in
    // the eleventh.
    EXPECT_LT((frames - 1) * 100.0f / 60.0f, distance - 1.0f);
    const engine::Transform& impact = WeaponScene::pool(ImpactObjects::Metal)[0]->transform();
    EXPECT_LT(Vector3::distance(impact.position(), point), 0.05f);
    EXPECT_LT(Vector3::distance(impact.forward(), {0.0f, 0.0f, -1.0f}), 1e-4f);  // along the wall's normal
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
}

// One shot of 40 damage each. A full dummy has 100: the body leaves 60, the head counts double and
// leaves 20. The far dummy keeps all of it because the bullet's life ends on the way.
TEST(WeaponControl, ShotTable) {
    struct Case {
        const char* name;
        const char* target;
        Vector3 offset;
        int health;  // of the target's character, -1 for none
        bool hitMarker;
    };
    for (const Case& c : {Case{"the dummy's body", "Dummy", {0.0f, 0.9f, 0.0f}, 60, true},
                          Case{"the dummy's head doubles the damage", "Dummy", {0.0f, 1.75f, 0.0f}, 20, true},
                          Case{"the drum, a hit box of its own", "Drum", {0.0f, 0.5f, 0.0f}, 10, true},
                          Case{"the far dummy: the bullet expires first", "FarDummy", {0.0f, 0.9f, 0.0f}, 100, false}}) {
        SCOPED_TRACE(c.name);
        WeaponScene s;
        engine::LogCapture log;
        s.shootAt(WeaponScene::at(c.target, c.offset));
        // Half a second, longer than the 0.3 s a bullet lives, so whichever way the shot ends it
        // has ended by the checks.
        s.frames(30);
        EXPECT_EQ(WeaponScene::health(c.target).Health, c.health);
        EXPECT_EQ(CrossHairController::instance->hitMarketAlpha > 0.0f, c.hitMarker);
        EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}

TEST(WeaponControl, HeadHitMarksTheHeadshot) {
    WeaponScene s;
    s.shootAt(WeaponScene::at("Dummy", {0.0f, 1.75f, 0.0f}));
    s.frames(20);
    EXPECT_TRUE(WeaponScene::health("Dummy").isHeadshot);
}

// An expired bullet must drop its stored arrival. If the hit box stayed in it, a later flight of
// the same pooled bullet could still deal the old damage.
TEST(WeaponControl, ExpiredBulletRaisesNothingLater) {
    WeaponScene s;
    s.shootAt(WeaponScene::at("FarDummy", {0.0f, 0.9f, 0.0f}));
    const Projectile& bullet = *WeaponScene::pool(ImpactObjects::SpawnBullet)[0]->find<Projectile>();
    // Makes sure the arrival was armed at the launch; otherwise the empty one found later would
    // prove nothing.
    ASSERT_EQ(bullet.onBulletReachEvent.kind, BulletReach::Kind::Player);
    s.frames(18);  // 0.3 s of flight: 30 of its 39 m
    EXPECT_FALSE(bullet.object().activeSelf());
    EXPECT_EQ(bullet.onBulletReachEvent.kind, BulletReach::Kind::None);
    EXPECT_FALSE(bullet.onBulletReachEvent.hitBox);
    EXPECT_EQ(WeaponScene::health("FarDummy").Health, 100);
}

// A target with a health of its own but no hit box takes the plain 40, and the damage indicator
// must point at the player who fired.
TEST(WeaponControl, FriendlyHitHurtsItsHealthAndReportsThePlayerAsSender) {
    WeaponScene s;
    s.shootAt(WeaponScene::at("Friendly", {0.0f, 1.2f, 0.0f}));
    s.frames(12);
    EXPECT_FLOAT_EQ(WeaponScene::object("Friendly").find<Health>()->health, 60.0f);
    const auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>();
    ASSERT_TRUE(indicators);
    // The damage event names the player; no pointer at the bullet's (absent) sender.
    EXPECT_EQ(indicators->indicators().activeCount(), 1);
    EXPECT_TRUE(indicators->indicators().find(s.player().id()));
    EXPECT_LE(CrossHairController::instance->hitMarketAlpha, 0.0f);  // no hit box, no hit marker
}

// The held pose counts only while fire is held: without a wait (a level setup's fireDelay of 0)
// aiming alone must not fire.
TEST(WeaponControl, AimingWithoutFireNeverShootsEvenWithoutAWait) {
    WeaponScene s;
    s.weapons().fireDelay = 0.0f;
    s.aimAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
    CoverScene::press(Key::Z);
    EXPECT_EQ(s.untilShot(120), -1);
    CoverScene::press(Key::LeftControl);
    // Fire is the only thing that was missing: with a delay of 0 a single frame time already
    // exceeds the wait, so the round leaves in the first frame.
    EXPECT_EQ(s.untilShot(3), 1);
}

// Two bullets are in the air at once, one for the dummy and one for the wall. If they shared a
// single arrival, the second shot would overwrite the first and the dummy would go unhurt.
TEST(WeaponControl, BulletsInFlightEachCarryTheirOwnArrival) {
    WeaponScene s;
    s.weapons().fireDelay = 0.0f;
    // Three frames between shots, short enough for the second round to leave while the first is
    // still flying.
    s.rifle().fireRate = 0.05f;
    s.aimAndFireAt(WeaponScene::at("Dummy", {0.0f, 0.9f, 0.0f}));
    s.untilShot();
    s.aimAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
    s.untilShot();
    CoverScene::release(Key::LeftControl);
    ASSERT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 2);
    s.frames(20);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 60);
    ASSERT_EQ(WeaponScene::activeIn(ImpactObjects::Metal), 1);
    // The x position ties the impact to the second target, since the aim moved between the two
    // shots.
    EXPECT_NEAR(WeaponScene::pool(ImpactObjects::Metal)[0]->transform().position().x, WeaponScene::at("Wall").x, 0.05f);
}

// The pool hands out four bullets in turn, so the fifth shot gets the first one again. The distant
// target keeps that one in the air until then: four frames have passed, and a bullet lives for 18.
TEST(WeaponControl, ReusedBulletStartsAgainAtTheMuzzle) {
    WeaponScene s;
    s.weapons().fireDelay = 0.0f;
    s.rifle().fireRate = 0.0f;  // a shot every frame
    s.aimAndFireAt(WeaponScene::at("FarDummy", {0.0f, 0.9f, 0.0f}));
    for (int shot = 0; shot < 5; ++shot) s.untilShot();
    CoverScene::release(Key::LeftControl);
    // The first bullet was still flying when the fifth shot took it: it starts afresh (a bullet
    // flies from the frame after its launch).
    const Projectile& first = *WeaponScene::pool(ImpactObjects::SpawnBullet)[0]->find<Projectile>();
    EXPECT_TRUE(first.object().activeSelf());
    // The distance flown and the age must both restart; an old age would make the reused bullet
    // expire too early.
    EXPECT_EQ(first._path, 0.0f);
    EXPECT_EQ(first.elapsedTime, 0.0f);
    s.frame();
    EXPECT_NEAR(first._path, 100.0f * frame60, 1e-3f);
}

// ------------------------------------------------------------------------------ shake and light

TEST(WeaponControl, ShotShakesTheCameraBrieflyAndFlashesTheLight) {
    WeaponScene s;
    s.shootAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
    const engine::VirtualCamera& camera = *s.weapons().firingCamera;
    EXPECT_FLOAT_EQ(camera.noiseAmplitudeGain, 1.0f);
    EXPECT_FLOAT_EQ(s.weapons().fireLight->intensity, 1.0f);
    // The shake time falls by 5/60, about 0.083, a frame: 0.2, 0.117, 0.033, then below zero. It
    // survives two frames and ends in the third.
    s.frames(2);
    EXPECT_FLOAT_EQ(camera.noiseAmplitudeGain, 1.0f);
    s.frame();
    EXPECT_FLOAT_EQ(camera.noiseAmplitudeGain, 0.0f);  // 0.2 s falling 5 per second
    // Three frames at a loss of 10 per second take 0.5 from the light, which leaves 0.5.
    EXPECT_NEAR(s.weapons().fireLight->intensity, 1.0f - 30.0f * frame60, 1e-4f);
    // Ten more frames would bring the light to about −1.17 without the lower limit.
    s.frames(10);
    EXPECT_EQ(s.weapons().fireLight->intensity, 0.0f);  // never below
}

TEST(WeaponControl, BlastShakeIsNotRestartedByShots) {
    WeaponScene s;
    s.weapons().fireDelay = 0.0f;
    s.aimAndFireAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
    CoverScene::release(Key::LeftControl);
    s.frame();
    s.weapons().blastshake = true;  // as a blast does before it shakes
    s.weapons().ShakeCameraOnFire(0.5f, 2.0f);
    CoverScene::press(Key::LeftControl);
    ASSERT_EQ(s.untilShot(), 1);
    EXPECT_FLOAT_EQ(s.weapons().firingCamera->noiseAmplitudeGain, 0.5f);
    // The blast's 2.0 has lost one frame's 0.083 and stands near 1.92. A shot that restarted the
    // shake would have left 0.2, which the next check rules out.
    EXPECT_LT(s.weapons().currentShakeTime, 2.0f);
    EXPECT_GT(s.weapons().currentShakeTime, 0.2f);
}

// ------------------------------------------------------------------------------ forwards

TEST(WeaponControl, AnimationEventsAndShakesReachTheirParts) {
    WeaponScene s;
    WeaponControl& w = s.weapons();
    // Set up before the calls, so that the silent case without a thrower can be told from the
    // logged one without a grenade.
    engine::LogCapture log;
    w.FistOn();
    for (const auto& fist : w.FistDamage) EXPECT_TRUE(fist->activeSelf());
    w.FistOff();
    for (const auto& fist : w.FistDamage) EXPECT_FALSE(fist->activeSelf());
    w.ActivateLauncherBullet();
    EXPECT_TRUE(w.LauncherBullet->activeSelf());
    w.DisableLauncherBullet();
    EXPECT_FALSE(w.LauncherBullet->activeSelf());
    w.ThrowGrenade();  // no thrower: nothing
    EXPECT_TRUE(log.lines().empty());
    GrenadeController& thrower = s.player().add<GrenadeController>();
    w.grenadeController = thrower;
    w.ThrowGrenade();  // a thrower without its grenade says so
    EXPECT_TRUE(log.contains("nothing thrown"));
    w.DeactivateGrenadeLayer();
    EXPECT_TRUE(thrower.isThrowing) << "the end of the throw runs";

    w.ShakeCameraOnFire(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(w.firingCamera->noiseAmplitudeGain, 0.5f);
    // 0.5 falls by 0.083 a frame, so a sixth of it is left after five frames and the sixth uses it
    // up.
    s.frames(5);
    EXPECT_FLOAT_EQ(w.firingCamera->noiseAmplitudeGain, 0.5f);
    s.frame();  // 0.5 s falling 5 per second
    EXPECT_FLOAT_EQ(w.firingCamera->noiseAmplitudeGain, 0.0f);
}

// ------------------------------------------------------------------------------ bad input

TEST(WeaponControl, EmptyBulletPoolMakesNoBullet) {
    engine::LogCapture log;
    WeaponScene s("CoverRifleLevel", [](CoverScene&) {
        ImpactsPoolManager::instance->objRegistry[static_cast<size_t>(ImpactObjects::SpawnBullet)].poolSize = 0;
    });
    s.shootAt(WeaponScene::at("Dummy", {0.0f, 0.9f, 0.0f}));
    s.frames(20);
    EXPECT_EQ(s.rifle().AmmoLeft, 29);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 100);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

using WeaponControlContent = cover_test::CoverContentRoot;

TEST_F(WeaponControlContent, LevelWithAnUnknownGunPlaysTheRifle) {
    copyContentWith("data/LevelDataFile/OddGunLevel.json", R"({"weaponType": 7, "modeType": 3})");
    // Placed before the scene is built, because the level data is read, and its warning written,
    // while the scene is set up.
    engine::LogCapture log;
    WeaponScene s("OddGunLevel");
    s.shootAt({0.0f, 100.0f, 20.0f});
    // Only the rifle kind plays this pooled shot sound, so hearing it shows which kind the unknown
    // number fell back to.
    EXPECT_NE(WeaponScene::soundOf("CoverRifleShot"), nullptr);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Warning, "OddGunLevel"), 1);
}

TEST_F(WeaponControlContent, MalformedLevelPlaysTheRifle) {
    // The text breaks off after the colon, so it cannot be parsed as JSON.
    copyContentWith("data/LevelDataFile/Broken.json", "{\"weaponType\": ");
    engine::LogCapture log;
    WeaponScene s("Broken");
    EXPECT_TRUE(log.contains("data asset 'Broken'"));
    s.shootAt({0.0f, 100.0f, 20.0f});
    EXPECT_NE(WeaponScene::soundOf("CoverRifleShot"), nullptr);
}

}  // namespace

namespace {

using cover_test::CoverScene;
using engine::Key;
using engine::Vector3;

// ------------------------------------------------------------------------------ machine gun

TEST(WeaponControl, MachineGunSoundsFollowTheBurst) {
    WeaponScene s("CoverMGLevel");
    WeaponInfo& gun = s.rifle();
    s.aimAndFireAt(WeaponScene::at("Wall", {0, 1.5f, -0.15f}));
    // The pose was only just reached in the last frame; one more lets the fire loop see it and
    // start the spin-up.
    s.frame();
    EXPECT_TRUE(gun.miniGunIntroSound->isPlaying());  // spin-up while the pose is held
    gun.miniGunIntroSound->stop();
    s.frames(30);
    EXPECT_FALSE(gun.miniGunIntroSound->isPlaying());  // once
    s.untilShot();
    EXPECT_TRUE(gun.miniGinLoopSound->isPlaying());
    EXPECT_EQ(WeaponScene::soundOf("CoverRifleShot"), nullptr);
    gun.miniGinLoopSound->stop();
    s.untilShot();
    EXPECT_FALSE(gun.miniGinLoopSound->isPlaying());  // started once per burst
    // Played again by hand, so that the release has a running loop to stop.
    gun.miniGinLoopSound->play();
    CoverScene::release(Key::LeftControl);
    s.frame();
    EXPECT_TRUE(gun.miniGunOutroSound->isPlaying());
    EXPECT_FALSE(gun.miniGinLoopSound->isPlaying());
}

TEST(WeaponControl, MachineGunLoopPitchFollowsTheTimeScale) {
    WeaponScene s("CoverMGLevel");
    engine::setTimeScale(0.1f);
    // No key is pressed: the pitch is set at the top of the loop, in idle frames as well.
    s.frame();
    EXPECT_FLOAT_EQ(s.rifle().miniGinLoopSound->pitch(), 0.1f);
}

TEST(WeaponControl, MachineGunBarrelSpinsUpToItsCapAndDownSlowly) {
    WeaponScene s("CoverMGLevel");
    WeaponInfo& gun = s.rifle();
    s.coverByHand();
    s.states().InCover = true;  // blind fire: fire without aiming
    CoverScene::press(Key::LeftControl);
    s.frames(60);
    // Sixty frames at 3 per second bring the speed to 3.0. It builds up from the first frame of
    // fire, without waiting for the pose.
    EXPECT_NEAR(gun.speed, 60 * 3.0f * frame60, 1e-3f);
    // The cap of 20 needs 400 frames in all at that rate, and 460 have run by now.
    s.frames(400);
    EXPECT_EQ(gun.speed, 20.0f);
    CoverScene::release(Key::LeftControl);
    s.frames(60);
    // Slowing down is seven times weaker than speeding up: one second takes 3/7, about 0.43, off
    // the 20.
    EXPECT_NEAR(gun.speed, 20.0f - 60 * 3.0f * frame60 / 7.0f, 1e-3f);
}

// The empty gun ends its spin-up with the outro, and the loop flag stays down so that a refilled
// gun can start its loop again.
TEST(WeaponControl, MachineGunEmptyClickSpinsDown) {
    WeaponScene s("CoverMGLevel");
    s.rifle().AmmoLeft = 0;
    s.rifle().megazine = 0;  // no spare magazine: the gun does not reload itself
    s.aimAndFireAt(WeaponScene::at("Wall", {0, 1.5f, -0.15f}));
    s.runUntil([] { return WeaponScene::soundOf("CoverEmptyClick") != nullptr; }, 300);
    EXPECT_TRUE(s.rifle().miniGunOutroSound->isPlaying());
    EXPECT_FALSE(s.weapons().miniFireStarted);
}

// ------------------------------------------------------------------------------ rocket launcher

TEST(WeaponControl, LauncherHitSendsARocketFromTheMuzzle) {
    WeaponScene s("CoverLauncherLevel");
    s.compassByHand();  // the body, and the muzzle with it, stays still between the shot and the check
    const Vector3 point = WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f});
    const Vector3 muzzle = s.shootAt(point);
    ASSERT_EQ(WeaponScene::activeIn(ImpactObjects::Laucher), 1);
    const engine::SceneObject& rocket = *WeaponScene::pool(ImpactObjects::Laucher)[0];
    EXPECT_LT(Vector3::distance(rocket.transform().position(), muzzle), 1e-4f);
    // The rocket was turned to the struck point from the muzzle, so its forward axis is the line
    // between the two.
    EXPECT_LT(Vector3::distance(rocket.transform().forward(), (point - muzzle).normalized()), 1e-4f);
    const Projectile& flight = *rocket.find<Projectile>();
    EXPECT_EQ(flight.onBulletReachEvent.kind, BulletReach::Kind::None);  // untouched
    // The distance and damage are the rocket's own: the hub writes its speed, damage and distance
    // only into ordinary bullets.
    EXPECT_FLOAT_EQ(flight.Distance, 0.2f);
    EXPECT_FLOAT_EQ(flight.damage, 20.0f);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
    EXPECT_TRUE(s.weapons().customMuzzleFlash->isPlaying());
    EXPECT_TRUE(s.weapons().customMuzzleFlashback->isPlaying());
    // A launcher makes no shot sound in the fire loop; just the machine gun and the rifle have a
    // branch there.
    EXPECT_EQ(WeaponScene::soundOf("CoverRifleShot"), nullptr);
}

TEST(WeaponControl, LauncherMissSpendsTheRoundWithoutARocket) {
    WeaponScene s("CoverLauncherLevel");
    s.shootAt({0.0f, 100.0f, 20.0f});
    EXPECT_EQ(s.rifle().AmmoLeft, 29);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::Laucher), 0);
}

// ------------------------------------------------------------------------------ sniper

struct SniperScene : WeaponScene {
    int sniperShots = 0;
    SniperScene() : WeaponScene("CoverSniperLevel") {
        // Counts the shots that were accepted, since the event is raised after the readiness and
        // ammunition checks.
        weapons().onSniperFire.add([this] { ++sniperShots; });
    }
    // Turns the camera and not the body, because the sniper's ray starts at the camera.
    void viewAt(Vector3 point) { weapons().firingCamera->transform().lookAt(point); }
};

TEST(WeaponControl, SniperShotFromTheFiringCamera) {
    SniperScene s;
    s.viewAt(WeaponScene::at("Dummy", {0.0f, 0.9f, 0.0f}));
    s.weapons().SniperFire();
    EXPECT_EQ(s.sniperShots, 1);
    EXPECT_EQ(s.rifle().AmmoLeft, 29);
    EXPECT_EQ(GamePlayUIController::instance->currentAmmoTxt->text, "29");
    const engine::AudioSource* sound = WeaponScene::soundOf("CoverSniperShot");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->spatialBlend, 0.0f);  // flat
    // Placed at the player and not at the camera or the struck point.
    EXPECT_LT(Vector3::distance(sound->transform().position(), s.player().transform().position()), 1e-4f);
    EXPECT_FLOAT_EQ(s.weapons().firingCamera->noiseAmplitudeGain, 1.0f);
    s.frames(20);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 60);
}

TEST(WeaponControl, SniperRifleIsReadyAgainAfterItsPause) {
    SniperScene s;
    s.viewAt({0.0f, 100.0f, 20.0f});
    s.weapons().SniperFire();
    // Twenty frames are 0.333 s, just short of the 0.35 s pause, so the second pull is refused.
    // Two more make 0.367 s, which also shows that a refused pull does not start the pause over.
    s.frames(20);  // 0.33 s
    s.weapons().SniperFire();
    EXPECT_EQ(s.sniperShots, 1);
    s.frames(2);
    s.weapons().SniperFire();
    EXPECT_EQ(s.sniperShots, 2);
    EXPECT_EQ(s.rifle().AmmoLeft, 28);

    engine::setTimeScale(0.0f);
    s.frames(60);
    EXPECT_FALSE(s.weapons().canFire);  // the pause is scaled time
    engine::setTimeScale(1.0f);
    // Once time runs again, 25 frames, about 0.42 s, end the pause. The next refusal is therefore
    // due to the empty magazine alone.
    s.frames(25);
    s.rifle().AmmoLeft = 0;
    s.weapons().SniperFire();
    EXPECT_EQ(s.sniperShots, 2);
}

TEST(WeaponControl, SniperShotWithoutFiringCameraSpendsTheRoundOnly) {
    SniperScene s;
    // Cleared after the scene has started, so only the shot itself meets the missing camera: there
    // is no ray to cast and nothing to shake.
    s.weapons().firingCamera = nullptr;
    s.weapons().SniperFire();
    EXPECT_EQ(s.rifle().AmmoLeft, 29);
    EXPECT_NE(WeaponScene::soundOf("CoverSniperShot"), nullptr);
    EXPECT_EQ(WeaponScene::activeIn(ImpactObjects::SpawnBullet), 0);
    EXPECT_EQ(s.weapons().currentShakeTime, 0.0f);
}

}  // namespace

namespace {

using cover_test::CoverScene;
using engine::Vector3;

// ------------------------------------------------------------------------------ placement

// The stance comes straight from the test: the input hub keeps its hands off AnimStates and the
// fire limiter is off, so `allowFire` stays as set.
struct StanceScene : WeaponScene {
    StanceScene() {
        input().AssignInput = false;
        limiter().setEnabled(false);
        compassByHand();  // the stance and the blocked aim are the test's
    }
    engine::Transform& gun() const { return weapons().CurrentGun->transform(); }
};

struct PlaceCase {
    const char* name;
    int slot;
    bool aiming, right, inCover, firing, allowFire, blocked;
    const char* target;  // the placement's name, or null: the gun stays
    float moved;         // share of the way covered in one frame (1: a snap)
    char hands;          // 'R', 'L', 'r' (right hand only)
};

TEST(WeaponControl, PlacementFollowsTheStance) {
    // The share of the gap closed in one test frame. From 1 m away an aimed rifle is left at about
    // 0.77 m, a pistol in cover at 0.75 m, and a snapped gun at 0.
    constexpr float aimEase = 14.0f / 60.0f, ease = 15.0f / 60.0f;
    for (const PlaceCase& c : {
             PlaceCase{"pistol aimed right", 0, true, true, false, false, true, false, "PistolPlaceAimRHS", 1, 'R'},
             PlaceCase{"pistol aimed left", 0, true, false, false, false, true, false, "PistolPlaceAimLHS", 1, 'L'},
             PlaceCase{"pistol aim blocked", 0, true, true, false, false, true, true, "BlockedPos", aimEase, 'R'},
             PlaceCase{"rifle aim blocked left", 1, true, false, false, false, true, true, "BlockedPosLHS", aimEase, 'L'},
             PlaceCase{"rifle aimed right", 1, true, true, false, false, true, false, "RiflePlaceAimRHS", aimEase, 'R'},
             PlaceCase{"rifle aimed left", 1, true, false, false, false, true, false, "RiflePlaceAimLHS", aimEase, 'L'},
             PlaceCase{"pistol at the hip", 0, false, true, false, false, true, false, "PistolPlaceHip", 1, 'r'},
             PlaceCase{"pistol in cover", 0, false, false, true, false, true, false, "PistolPlaceCover", ease, 'R'},
             PlaceCase{"pistol blind fire right", 0, false, true, true, true, true, false, "PistolPlaceBlindFire", 1, 'R'},
             PlaceCase{"pistol blind fire left", 0, false, false, true, true, true, false, "PistolPlaceBlindFireLHS", 1,
                       'L'},
             PlaceCase{"pistol blind fire not allowed", 0, false, true, true, true, false, false, "PistolPlaceCover", ease,
                       'R'},
             PlaceCase{"rifle at the hip", 1, false, true, false, false, true, false, "RiflePlaceHip", 1, 'R'},
             PlaceCase{"rifle in cover", 1, false, false, true, false, true, false, "RiflePlaceHip", ease, 'R'},
             PlaceCase{"rifle blind fire right", 1, false, true, true, true, true, false, "RiflePlaceBlindFire", 1, 'R'},
             PlaceCase{"rifle blind fire left", 1, false, false, true, true, true, false, "RiflePlaceBlindFireLHS", 1, 'L'},
             PlaceCase{"rifle blind fire not allowed", 1, false, false, true, true, false, false, "RiflePlaceHip", ease,
                       'L'},
             PlaceCase{"firing out of cover without aiming", 1, false, true, false, true, true, false, nullptr, 0, '-'},
         }) {
        SCOPED_TRACE(c.name);
        StanceScene s;
        AnimStates& st = s.states();
        s.weapons().CurrentSlot = c.slot;
        st.Aiming = c.aiming;
        st.RHS = c.right;
        s.rig().shoulder = c.right ? CameraRig::Shoulder::Right : CameraRig::Shoulder::Left;
        s.coverByHand();
        st.InCover = c.inCover;
        st.Firing = c.firing;
        st.allowFire = c.allowFire;
        s.weapons().BlockedAim = c.blocked;
        // Lets the hub take up the slot and the stance first, so the frame measured below begins
        // with the right gun in the hands.
        s.frame();
        IKControl& ik = *s.player().find<IKControl>();
        // Emptied so that the targets found afterwards must have been set in the measured frame.
        ik.leftHandObj = ik.rightHandObj = nullptr;
        // Lifting the gun by a metre gives each case a known gap to close, even where it already
        // sat on its target.
        const Vector3 from = s.gun().position() + Vector3{0.0f, 1.0f, 0.0f};
        s.gun().setPosition(from);
        s.frame();
        if (!c.target) {
            // No branch of the placement fits this stance, so the gun stays exactly where the test
            // put it.
            EXPECT_LT(Vector3::distance(s.gun().position(), from), 1e-5f);
            continue;
        }
        const engine::Transform& target = engine::findObject(c.target)->transform();
        const float before = Vector3::distance(from, target.position());
        // Compares what is left of the gap, which checks a snap and an easing step with the same
        // formula.
        EXPECT_NEAR(Vector3::distance(s.gun().position(), target.position()), before * (1.0f - c.moved), 1e-4f);
        const WeaponInfo& info = *s.weapons().CurrentGun->find<WeaponInfo>();
        // The right hand holds on in each stance; the left one is let go when the pistol is at the
        // hip.
        EXPECT_EQ(ik.rightHandObj.get(), c.hands == 'L' ? info.RightHand_L.get() : info.RightHand_R.get());
        EXPECT_EQ(ik.leftHandObj.get(), c.hands == 'R'   ? info.LeftHand_R.get()
                                        : c.hands == 'L' ? info.LeftHand_L.get()
                                                         : nullptr);
        EXPECT_TRUE(ik.ikActive);
    }
}

TEST(WeaponControl, HolsterTakesTheOtherGunAndSlotTwoTurnsIntoThePistol) {
    StanceScene s;
    const engine::Transform& rifleHolster = *s.weapons().RiflePlaceHolster;
    const engine::Transform& pistolHolster = *s.weapons().PistolPlaceHolster;
    EXPECT_LT(Vector3::distance(s.weapons().Pistol->position(), pistolHolster.position()), 1e-5f);
    EXPECT_TRUE(s.animator().getBool("RIFLE"));
    s.weapons().SwitchWeapon(1);
    EXPECT_EQ(s.weapons().CurrentSlot, 2);
    // The first frame turns the 2 into 0, but the guns had already been chosen in it, so the swap
    // shows after a second one.
    s.frame();
    EXPECT_EQ(s.weapons().CurrentSlot, 0);
    s.frame();
    EXPECT_EQ(s.weapons().CurrentGun.get(), &s.weapons().Pistol->object());
    // The switch has also started the busy animation. The holster is served before the busy check,
    // so the rifle reaches its place all the same.
    EXPECT_LT(Vector3::distance(s.weapons().Rifle->position(), rifleHolster.position()), 1e-5f);
    EXPECT_FALSE(s.animator().getBool("RIFLE"));
}

TEST(WeaponControl, BusyAnimationPutsTheGunInTheHandWithoutIK) {
    StanceScene s;
    // From the rifle this leads to the pistol and fires the animator's trigger; the animation that
    // follows is what the test is after.
    s.weapons().SwitchWeapon(-1);
    s.frames(2);  // the busy clip's "BZWep" shows from the frame after the trigger
    ASSERT_GT(s.animator().getFloat("BZWep"), 0.1f);
    EXPECT_FALSE(s.player().find<IKControl>()->ikActive);
    EXPECT_LT(Vector3::distance(s.gun().position(), s.weapons().HandPos->position()), 1e-5f);
    // Long enough for the busy clip to end, after which the hub gives the hands back to the IK.
    s.frames(40);
    EXPECT_TRUE(s.player().find<IKControl>()->ikActive);
}

TEST(WeaponControl, RecoilPushesTheAimAndBlindFirePlacementsBack) {
    WeaponScene s;
    s.shootAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
    const float recoil = s.rifle().currentRecoilZPos;
    // A negative recoil is what makes the kick on the local x axis positive in the checks below.
    ASSERT_LT(recoil, 0.0f);
    for (const char* name : {"RiflePlaceAimRHS", "RiflePlaceAimLHS", "PistolPlaceAimRHS", "PistolPlaceAimLHS",
                             "RiflePlaceBlindFire", "RiflePlaceBlindFireLHS", "PistolPlaceBlindFire",
                             "PistolPlaceBlindFireLHS"}) {
        SCOPED_TRACE(name);
        const engine::Transform& place = engine::findObject(name)->transform();
        EXPECT_EQ(place.localPosition(), (Vector3{-recoil, 0.0f, 0.0f}));
    }
    s.frames(30);
    // The aim key is still down: the loop leaves early while the pose is held without fire, before
    // it reaches the recovery, so the value has to be exactly equal.
    EXPECT_EQ(s.rifle().currentRecoilZPos, recoil);  // no recovery while the pose waits for fire
    CoverScene::release(engine::Key::Z);
    s.frames(60);
    EXPECT_NEAR(s.rifle().currentRecoilZPos, 0.0f, 1e-3f);  // the pose is gone: recovered
}

}  // namespace

namespace {

using cover_test::CoverScene;
using engine::Vector3;

// ------------------------------------------------------------------------------ final bullet

struct FinalCase {
    const char* name;
    const char* target;
    Vector3 offset;
    int health;
    bool armed, alreadyLaunched, director;
    bool handedOver;
};

// Each row changes one condition of the hand-over against the first. With 40 damage, 40 health is
// just lethal and 41 is not; the drum would die as well but is explodeable and keeps its ordinary
// bullet.
TEST(WeaponControl, KillingShotOnTheLastEnemyGoesToTheKillCamera) {
    for (const FinalCase& c : {
             FinalCase{"lethal on the armed last enemy", "Dummy", {0, 0.9f, 0}, 40, true, false, true, true},
             FinalCase{"one point short of lethal", "Dummy", {0, 0.9f, 0}, 41, true, false, true, false},
             FinalCase{"an explodeable hit box", "Drum", {0, 0.5f, 0}, 40, true, false, true, false},
             FinalCase{"the finish not armed", "Dummy", {0, 0.9f, 0}, 40, false, false, true, false},
             FinalCase{"already handed over once", "Dummy", {0, 0.9f, 0}, 40, true, true, true, false},
             FinalCase{"no director in the scene", "Dummy", {0, 0.9f, 0}, 40, true, false, false, false},
         }) {
        SCOPED_TRACE(c.name);
        WeaponScene s;
        WeaponScene::health(c.target).Health = c.health;
        // The hub's own flag stands for an earlier hand-over, which makes any later killing shot
        // an ordinary one.
        s.weapons().alreadyLaunched = c.alreadyLaunched;
        if (GameEffectsController* director = GameEffectsController::instance.get()) {
            director->playLastMagAnimation = c.armed;
            if (!c.director) engine::destroyNow(director->object());
        }
        engine::LogCapture log;
        s.shootAt(WeaponScene::at(c.target, c.offset));
        const Projectile& bullet = *WeaponScene::pool(ImpactObjects::SpawnBullet)[0]->find<Projectile>();
        // Read straight after the shot, while the bullet is still flying; once it is back in the
        // pool its kind is cleared.
        EXPECT_EQ(bullet.onBulletReachEvent.kind, c.handedOver ? BulletReach::Kind::None : BulletReach::Kind::Player);
        EXPECT_EQ(BulletLaunchController::isBulletLaunched, c.handedOver);
        EXPECT_EQ(log.contains("Bullet Requested"), c.handedOver);
        EXPECT_EQ(log.contains("Resetting Rig"), c.handedOver);
        EXPECT_EQ(s.weapons().alreadyLaunched, c.alreadyLaunched || c.handedOver);
        s.frames(20);
        // The ordinary bullet deals nothing after a hand-over; otherwise it hits as always.
        EXPECT_EQ(WeaponScene::health(c.target).Health, c.handedOver ? c.health : std::max(0, c.health - 40));
    }
}

TEST(WeaponControl, HitBoxWithoutAnOwnerIsNoFinalBullet) {
    WeaponScene s;
    GameEffectsController::instance->playLastMagAnimation = true;
    // Removes the health component and leaves the hit box, which then has no target to compare the
    // damage with. The shot must go on as an ordinary one without an error.
    engine::destroyNow(WeaponScene::health("Dummy"));
    engine::LogCapture log;
    s.shootAt(WeaponScene::at("Dummy", {0, 0.9f, 0}));
    s.frames(20);
    EXPECT_FALSE(s.weapons().alreadyLaunched);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The finish armed with the dummy as the last enemy, shot dead by the next bullet.
GameEffectsController& killLastEnemy(WeaponScene& s) {
    GameEffectsController& director = *GameEffectsController::instance;
    director.playLastMagAnimation = true;
    // Exactly one body shot, the least that still counts as a kill.
    WeaponScene::health("Dummy").Health = 40;
    s.shootAt(WeaponScene::at("Dummy", {0, 0.9f, 0}));
    return director;
}

TEST(WeaponControl, HandOverStartsTheFinalBulletAndHandsOnTheKill) {
    WeaponScene s;
    engine::LogCapture log;
    killLastEnemy(s);
    // The rifle level's magazine close-up at almost frozen time.
    EXPECT_TRUE(GameEffectsController::isPlayingFinalBullet);
    EXPECT_TRUE(GameEffectsController::instance->isMagAnimationPlaying);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);
    // Measured in unscaled time, because game time almost stands still here. The close-up takes
    // about two seconds: at 1.9 s the dummy is alive, 0.2 s later the kill has been dealt.
    s.world.runUntil(engine::unscaledTime() + 1.9);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 40);
    // This scene has no kill camera: after the close-up the kill the weapon built is dealt at once.
    s.world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 0);
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no BulletLaunchController"), 1);
}

TEST(WeaponControl, HandOverRoutineStopsWithThePlayer) {
    WeaponScene s;
    killLastEnemy(s);
    ASSERT_TRUE(GameEffectsController::isPlayingFinalBullet);
    // The hand-over routine runs on the player's weapon hub, so switching the player off stops it,
    // and 2.5 s is past the end of the close-up it would otherwise have reached.
    s.player().setActive(false);
    s.world.runUntil(engine::unscaledTime() + 2.5);
    // The close-up never ends: no launch, no kill.
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.0001f);
    EXPECT_EQ(WeaponScene::health("Dummy").Health, 40);
}

// ------------------------------------------------------------------------------ steady frames

TEST(WeaponControl, SteadyFireAllocatesNothing) {
    for (const char* level : {"CoverRifleLevel", "CoverMGLevel"}) {
        SCOPED_TRACE(level);
        WeaponScene s(level);
        // Enough rounds for the whole test, so that no reload interrupts the fire.
        s.rifle().AmmoLeft = 100000;
        s.aimAndFireAt(WeaponScene::at("Wall", {0.0f, 1.5f, -0.15f}));
        s.untilShot();
        // Every pooled bullet, impact and sound has been used, and the input hub's stance timers
        // (one call a frame for 15 s) have filled the engine's call list.
        s.world.runUntil(engine::unscaledTime() + 16.0);
        // Counting starts only now; what the scene allocates while it starts and warms up is
        // allowed.
        engine::test::AllocationScope allocations;
        // Ten seconds of steady fire, some 14 shots for a gun with a gap of 0.7 s, along with
        // their bullets, impacts and sounds.
        s.frames(600);
        EXPECT_EQ(allocations.count(), 0u);
        // Shows that the gun really was hitting the wall, since an idle scene would pass the count
        // as well.
        EXPECT_GT(WeaponScene::activeIn(ImpactObjects::Metal), 0);
    }
}

}  // namespace
