/*
 * Runs the kill camera in a loaded test scene and checks it from launch to ease-out. KillCamScene
 * loads the scene, builds hits by hand and launches the way a weapon would, and the tests then
 * step frames until the bullet's latch shows an arrival. They cover speed and timing, the ways an
 * arrival can end, the camera changes and the choice of track, then the path checks, a few small
 * components and allocations in steady frames. Much of the state is static or stored (the launched
 * flag, the instances, the time scale, the preferences), so a test sets what it depends on before
 * it launches.
 */
#include "missions/killcam/BulletLaunchController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/RagdollController.h"
#include "missions/killcam/Bullet.h"
#include "missions/killcam/BulletTimeController.h"
#include "missions/killcam/CameraCartController.h"
#include "missions/killcam/CameraPathController.h"
#include "missions/killcam/EnemyController.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/TimeScaleController.h"
#include "missions/killcam/VirtualCamInstance.h"
#include "services/util/GeneralScript.h"

namespace {

using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;
using engine::test::linesWith;

// The kill camera's test scene, loaded and started; `beforeStart` runs once it is built and woken.
struct KillCamScene {
    // The level is selected before the load so that the scene finds it. The first frame wakes the
    // objects and fills the instances; beforeStart then gets its chance to change settings before
    // the second frame lets onStart check them.
    explicit KillCamScene(const std::function<void()>& beforeStart = {}) {
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CoverRifleLevel");
        engine::Scenes::load("KillCamTest");
        world.frame();
        if (beforeStart) beforeStart();
        world.frame();
    }

    static BulletLaunchController& controller() { return *BulletLaunchController::instance; }
    // Dereferences without a check, so it must not be used once a test has destroyed the bullet
    // object.
    static Bullet& bullet() { return *controller()._bulletObject; }
    static BulletTimeController& bulletTime() { return *controller()._bulletTimeController; }
    static SceneObject& object(const char* path) { return *engine::findObject(path); }
    static CharacterHealth& health(const char* name) { return *object(name).find<CharacterHealth>(); }

    // The hit on the hit box at `path`: its centre, its collider.
    static engine::Hit hitOn(const char* path) {
        // Filled by hand rather than by a ray, so the point is the exact centre of the box and the
        // flight length does not depend on aim.
        SceneObject& box = object(path);
        engine::Hit hit;
        hit.point = box.transform().position();
        hit.collider = box.find<engine::Collider>();
        hit.object = box;
        hit.transform = box.transform();
        hit.rigidbody = box.find<engine::RigidBody>();
        return hit;
    }
    // Launches from "LaunchPoint" at `hit`, with a kill event whose one listener deals 1,000 to
    // the hit box (as the weapon's does); `noKill` launches without a kill event.
    std::shared_ptr<engine::EventList<>> launch(const engine::Hit& hit, bool noKill = false) {
        std::shared_ptr<engine::EventList<>> kill;
        if (!noKill) {
            kill = std::make_shared<engine::EventList<>>();
            // A box without BodyPartHealth leaves this empty, and the listener then counts but
            // deals nothing. As a reference it also turns empty if the target is destroyed in
            // flight.
            const engine::Ref<BodyPartHealth> box = hit.collider ? hit.collider->object().find<BodyPartHealth>() : nullptr;
            kill->add([this, box, hit] {
                // Adds 1 if the look-at camera is still off when the damage is dealt. This
                // listener is registered before LaunchBullet adds ShiftCameras, so a 0 would mean
                // the order was broken.
                killsSeenBeforeCut += !controller().virtualCamSecond->object().activeSelf();
                if (box) box->TakeDamage(1000.0f, nullptr, hit);
            });
        }
        // LaunchBullet does not set the flag itself; whoever hands the bullet over does, so the
        // helper has to as well.
        BulletLaunchController::isBulletLaunched = true;
        controller().LaunchBullet(object("LaunchPoint").transform(), hit, kill);
        return kill;
    }
    // Frames until the bullet has arrived (or `limit` frames); the real seconds it took.
    double untilArrived(int limit = 600) {
        const double start = engine::unscaledTime();
        // Each way through Arrive sets isEnemyShot, so it serves as the end mark for kills,
        // ragdolls and launches without an event. Reaching the limit is no failure here; the
        // caller's own checks must show it.
        for (int i = 0; i < limit && !bullet().isEnemyShot; ++i) world.frame();
        return engine::unscaledTime() - start;
    }
    void realSeconds(double seconds) { world.runUntil(engine::unscaledTime() + seconds - 0.001); }

    engine::test::World world;
    int killsSeenBeforeCut = 0;
};

const char* liveName() {
    engine::VirtualCamera* live = engine::VirtualCamera::live();
    // With no live camera the text "(none)" is compared, so a failed check prints something
    // readable instead of a null pointer.
    return live ? live->object().name().c_str() : "(none)";
}

// ------------------------------------------------------------------------------ launch

TEST(BulletLaunchController, LaunchSetsTheFlight) {
    struct Case {
        const char* name;
        float slowTimeScale;
        double arrivalFrom, arrivalTo;  // real seconds
    };
    // The windows follow from a 40 unit flight at 10 units per real second. The first 30 units
    // take 3 s and the boosted rest, down to 0.5, takes 9.5 / 13.5 = 0.7 s, about 3.7 s in all.
    // With the last 5 units at scale 0.05, those 4.5 units take 0.67 s instead of 0.33 s, which
    // gives about 4.04 s.
    for (const Case c : {Case{"defaults", 0.1f, 3.6, 3.85}, Case{"a slower last shot", 0.05f, 3.85, 4.6}}) {
        SCOPED_TRACE(c.name);
        KillCamScene s;
        s.object("BulletTime").find<TimeScaleController>()->slowTimeScale = c.slowTimeScale;
        engine::LogCapture log;
        const double launched = engine::unscaledTime();
        s.launch(KillCamScene::hitOn("KillTarget/Head"));
        Bullet& b = KillCamScene::bullet();
        EXPECT_TRUE(b.object().activeSelf());
        EXPECT_TRUE((b.transform().position() - s.object("LaunchPoint").transform().position()).magnitude() < 1e-4f);
        // 40 units in 4 s at scale 0.1: 40 / 4 / 0.1 = 100 units per game second.
        EXPECT_NEAR(KillCamScene::controller().shootingForce, 100.0f, 0.5f);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        // The physics step shrinks along with the time scale, so slow motion keeps its number of
        // steps per real second.
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.002f);
        EXPECT_FALSE(KillCamScene::controller().mainCamera->enabled());
        EXPECT_TRUE(KillCamScene::controller().fireSound->isPlaying());
        EXPECT_TRUE(KillCamScene::controller().dropBaseSound->isPlaying());
        EXPECT_FALSE(KillCamScene::controller().bulletTraveSound->isPlaying());
        // Just past the 2 real seconds that TravelSound waits. Counted in game time, the sound
        // would still be silent here.
        s.realSeconds(2.05);
        EXPECT_TRUE(KillCamScene::controller().bulletTraveSound->isPlaying());
        // Inside 10 units the bullet speeds up once; inside 5 the last shot's scale.
        while ((b.hitPoint - b.transform().position()).magnitude() > 9.0f) s.world.frame();
        // One unit inside the boost distance, so the boost has surely been applied, and applied
        // once: a second one would give about 182. The tolerance is the 0.5 allowed at launch,
        // scaled by 1.35.
        EXPECT_NEAR(b.shootingForce, 135.0f, 0.7f);
        while ((b.hitPoint - b.transform().position()).magnitude() > 4.0f) s.world.frame();
        EXPECT_FLOAT_EQ(engine::timeScale(), c.slowTimeScale);
        // The last shot changes the time scale alone; the physics step keeps the value set at
        // launch, even in the 0.05 case.
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.002f);
        s.untilArrived();
        const double total = engine::unscaledTime() - launched;
        EXPECT_GE(total, c.arrivalFrom);
        EXPECT_LE(total, c.arrivalTo);
    }
}

TEST(BulletLaunchController, CloseShotArrivesAtOnce) {
    KillCamScene s;
    engine::Hit hit = KillCamScene::hitOn("KillTarget/Head");
    // 0.3 units away is already inside the arrival distance of 0.5. The speed works out at 0.3 / 4
    // / 0.1 = 0.75, so the first frame's step is far too small to leave that radius.
    hit.point = s.object("LaunchPoint").transform().position() + Vector3{0.0f, 0.0f, 0.3f};
    s.launch(hit);
    s.world.frame();
    EXPECT_TRUE(KillCamScene::bullet().isEnemyShot);
    EXPECT_EQ(KillCamScene::health("KillTarget").Health, 0);
}

TEST(BulletLaunchController, BadFlightSettingsTakeTheDefaults) {
    // Zero would divide by zero and -1 would reverse the flight; both must be caught by the same
    // test in onStart.
    for (const float bad : {0.0f, -1.0f}) {
        SCOPED_TRACE(bad);
        // The capture has to exist before the scene, because the errors are logged while the scene
        // starts.
        engine::LogCapture log;
        KillCamScene s([bad] {
            BulletLaunchController::instance->slowDownFactor = bad;
            BulletLaunchController::instance->TimeToReachDestination = bad;
        });
        EXPECT_EQ(linesWith(log, LogLevel::Error, "slowDownFactor"), 1);
        EXPECT_EQ(linesWith(log, LogLevel::Error, "TimeToReachDestination"), 1);
        s.launch(KillCamScene::hitOn("KillTarget/Head"));
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
        // Both defaults together give the same speed as an untouched scene, which shows that the
        // replaced values are the ones used.
        EXPECT_NEAR(KillCamScene::controller().shootingForce, 100.0f, 0.5f);
    }
}

TEST(BulletLaunchController, NoBulletObjectKillsAtOnce) {
    KillCamScene s;
    // Destroyed at once, so the controller's reference is already empty when launch calls it.
    engine::destroyNow(KillCamScene::bullet().object());
    engine::LogCapture log;
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    EXPECT_EQ(linesWith(log, LogLevel::Error, "no bullet object"), 1);
    // No frame has run since the launch: the damage was dealt inside LaunchBullet itself.
    EXPECT_EQ(KillCamScene::health("KillTarget").Health, 0);
    EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
    EXPECT_EQ(engine::timeScale(), 1.0f);
}

// ------------------------------------------------------------------------------ arrival

TEST(BulletLaunchController, ArrivalDealsTheKillCutsAndEasesOut) {
    KillCamScene s;
    BulletLaunchController& c = KillCamScene::controller();
    // Set beforehand, so that finding it false later proves the arrival cleared it.
    GameEffectsController::instance->isMagAnimationPlaying = true;
    int sequencerRaised = 0;
    // The sequencer sits on the target's root while the hit is on its head, so this also covers
    // the search up through the parents.
    s.object("KillTarget").find<GeneralScript>()->onDisableEvents.add([&] { ++sequencerRaised; });
    engine::VirtualCamera& flight = *c.virtualCam;
    engine::LogCapture log;
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    s.untilArrived();
    // The cut only switches the flight camera off, so its pose can still be read and compared with
    // the one the pivot took over.
    const Vector3 flightPose = flight.transform().position();

    EXPECT_EQ(sequencerRaised, 1);
    EXPECT_EQ(KillCamScene::health("KillTarget").Health, 0);
    EXPECT_EQ(s.killsSeenBeforeCut, 1);  // the kill is dealt before the cut
    EXPECT_FALSE(KillCamScene::controller().virtualCam->transform().root().object().activeSelf());
    EXPECT_TRUE(c.virtualCamSecond->object().activeSelf());
    EXPECT_EQ(c.finalCamPivot->transform().parent(), nullptr);
    EXPECT_LT((c.finalCamPivot->transform().position() - flightPose).magnitude(), 1e-3f);
    EXPECT_FALSE(c.virtualMagCam->object().activeSelf());
    EXPECT_FALSE(c.bulletTraveSound);
    EXPECT_FALSE(GameEffectsController::instance->isMagAnimationPlaying);
    EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
    EXPECT_TRUE(c.mainCamera->enabled());  // bound to the arrival
    EXPECT_EQ(linesWith(log, LogLevel::Info, "win"), 1);
    // Exactly one line each for the win and the hit: a second arrival on a later frame would log
    // them again.
    EXPECT_EQ(linesWith(log, LogLevel::Error, "Bullet Hit"), 1);
    Bullet& b = KillCamScene::bullet();
    EXPECT_TRUE(b.bloodProjector->activeSelf());
    EXPECT_TRUE(b.wallBloodProjector->activeSelf());
    EXPECT_EQ(b.transform().parent(), &s.object("KillTarget/Head").transform());
    EXPECT_EQ(b.bloodProjector->transform().parent(), &s.object("KillTarget/Head").transform());

    // The ease-out: 0.75, then 0.1, then the ramp to exactly 1; the win panel 2 s of game time later.
    s.world.frame();
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.75f);
    s.realSeconds(0.3);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    s.realSeconds(3.0);
    // Compared exactly on purpose. A ramp that stopped just short of 1 would leave the game
    // running slightly slow.
    EXPECT_EQ(engine::timeScale(), 1.0f);
    GamePlayUIController& hub = *GamePlayUIController::instance;
    // The panel waits in game time, so the slow part of the ease-out stretches its delay: about
    // 3.3 real seconds after the arrival it is still hidden, and a second later it is shown.
    EXPECT_FALSE(hub.winGamePanel->activeSelf());
    s.realSeconds(1.0);
    EXPECT_TRUE(hub.winGamePanel->activeSelf());
    // The look-at camera keeps facing the bullet.
    const engine::Transform& look = c.virtualCamSecond->transform();
    const Vector3 towards = (b.transform().position() - look.position()).normalized();
    // A dot product of 0.999 allows about 2.6 degrees between the camera's view and the bullet.
    EXPECT_GT(Vector3::dot(look.forward(), towards), 0.999f);
}

TEST(BulletLaunchController, RagdollTargetFallsWithoutAKill) {
    KillCamScene s;
    engine::RigidBody& chest = *s.object("RagdollTarget/Chest").find<engine::RigidBody>();
    engine::LogCapture log;
    // The chest's parent carries an EnemyController, so Arrive hands over the shot and returns
    // before the kill event. That is why no win is logged further down.
    s.launch(KillCamScene::hitOn("RagdollTarget/Chest"));
    s.untilArrived();
    // Read before another frame runs: the bullet flies on after this kind of hit, and onFrame
    // would turn it again.
    const Vector3 forward = KillCamScene::bullet().transform().forward();
    EXPECT_FALSE(s.object("RagdollTarget").find<engine::Animator>()->enabled());
    EXPECT_FALSE(chest.isKinematic());
    EXPECT_FALSE(s.object("RagdollTarget/Hips").find<engine::RigidBody>()->isKinematic());
    s.world.frame();
    const Vector3 dv = chest.velocity();
    // An impulse changes velocity by impulse / mass, so 100 on a body of 10 would give 10 units a
    // second. The 15% leaves room for what else the physics frame does to the chest.
    EXPECT_NEAR(Vector3::dot(dv, forward), 100.0f / chest.mass(), 0.15f * 100.0f / chest.mass());
    EXPECT_EQ(linesWith(log, LogLevel::Info, "win"), 0);
    EXPECT_TRUE(BulletLaunchController::isBulletLaunched);  // left set
    // The next scene's controller clears it.
    KillCamScene next;
    // The flag is static and survives the first scene; the new controller's onStart is what resets
    // it.
    EXPECT_FALSE(BulletLaunchController::isBulletLaunched);
}

TEST(BulletLaunchController, EaseOutSurvivesTheHitObject) {
    struct Case {
        const char* name;
        const char* box;
        std::function<void(KillCamScene&)> inFlight;
        bool parented;
    };
    // Two ways to lose the hit object. In both, the ease-out must reach normal speed, because it
    // runs on the controller and not on the bullet that hangs on the hit object.
    for (const Case& c : {Case{"a wreck replaces the target", "Wreck/Body", {}, true},
                          Case{"the target destroyed in flight", "KillTarget/Head",
                               [](KillCamScene& s) { engine::destroyNow(s.object("KillTarget")); }, false}}) {
        SCOPED_TRACE(c.name);
        KillCamScene s;
        engine::LogCapture log;
        s.launch(KillCamScene::hitOn(c.box));
        // After one real second about 10 of the 40 units are flown, so the target disappears well
        // before the arrival.
        s.realSeconds(1.0);
        if (c.inFlight) c.inFlight(s);
        s.untilArrived();
        // A destroyed target leaves hitTransform empty, and the bullet then keeps no parent.
        EXPECT_EQ(KillCamScene::bullet().transform().parent() != nullptr, c.parented);
        // The win does not need the target: the arrival is judged by the stored point, and the
        // kill event is raised with or without a hit object.
        EXPECT_EQ(linesWith(log, LogLevel::Info, "win"), 1);
        s.realSeconds(4.0);
        EXPECT_EQ(engine::timeScale(), 1.0f);
        EXPECT_EQ(linesWith(log, LogLevel::Error, "Bullet Hit"), 1);
    }
}

TEST(BulletLaunchController, BulletPastItsPointArrivesNextFrame) {
    KillCamScene s;
    engine::Hit hit = KillCamScene::hitOn("KillTarget/Head");
    s.launch(hit);
    Bullet& b = KillCamScene::bullet();
    // Beyond the point, still flying on: the growing distance catches it.
    b.transform().setPosition(hit.point + b.direction * 0.6f);
    // Replaces the full flight distance that Launch stored, against which 0.6 would still look
    // like progress. At 0.6 beyond the point the bullet is outside the 0.5 radius, so the growing
    // distance alone can end the flight.
    b.previousDistance = 0.55f;
    s.world.frame();
    EXPECT_TRUE(b.isEnemyShot);
}

TEST(BulletLaunchController, LaunchWithoutKillEventArrivesOnce) {
    KillCamScene s;
    int raised = 0;
    s.object("KillTarget").find<GeneralScript>()->onDisableEvents.add([&] { ++raised; });
    s.launch(KillCamScene::hitOn("KillTarget/Head"), true);
    s.untilArrived();
    // The bullet flies on after an arrival without a kill event, and its distance grows with each
    // frame. Without the latch, these 30 frames would raise the sequencer again and again.
    s.world.runFrames(30);
    EXPECT_EQ(raised, 1);
    // The sequencer was told of the hit, but with no event there was nothing to deal the damage.
    EXPECT_EQ(KillCamScene::health("KillTarget").Health, 100);
}

// ------------------------------------------------------------------------------ cameras

TEST(BulletLaunchController, CamerasThroughTheSequence) {
    KillCamScene s;
    EXPECT_STREQ(liveName(), "PlayerFollowCam");
    engine::Prefs::setInt("BulletTrack", 1);  // the next sequence takes setup 0, the straight track
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    BulletTimeController& t = KillCamScene::bulletTime();
    Bullet& b = KillCamScene::bullet();
    ASSERT_TRUE(t.dollyInstance);
    s.world.frame();
    EXPECT_STREQ(liveName(), "DollyCam");
    const float length = t.trackInstance->length();
    while ((b.hitPoint - b.transform().position()).magnitude() > 10.0f) s.world.frame();
    // With 10 of 40 units left the bullet has flown 75% of its way, and the cart must have covered
    // the same share of its track.
    EXPECT_NEAR(t.dollyInstance->cart->position / length, 0.75f, 0.02f);
    while (!t.isLastCameraActive) s.world.frame();
    // The switch takes two steps: the track is gone on the frame that marks it, while the dolly
    // with its camera lasts until the next one, when the flight camera is live.
    EXPECT_FALSE(t.trackInstance);
    s.world.frame();
    EXPECT_FALSE(t.dollyInstance);
    EXPECT_STREQ(liveName(), "FlightCam");
    // The switch to the flight camera also stills its noise, so the last stretch is free of shake.
    EXPECT_FLOAT_EQ(VirtualCamInstance::instance->virtualCam->noiseAmplitudeGain, 0.0f);
    EXPECT_FLOAT_EQ(VirtualCamInstance::instance->virtualCam->noiseFrequencyGain, 0.0f);
    // Many frames inside the radius: one switch only (a later scale stays).
    engine::setTimeScale(0.07f);
    // 0.07 is a scale the sequence does not use itself. If the switch ran again inside the radius,
    // it would overwrite the value and the check below would fail.
    s.world.frame();
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.07f);
    // Puts the flight's scale back so that the bullet arrives within the frame limit.
    engine::setTimeScale(0.1f);
    s.untilArrived();
    s.world.frame();
    EXPECT_STREQ(liveName(), "FinalCamPivot");
}

TEST(BulletLaunchController, SwitchWithTheHitGoneIsOnlyMarked) {
    KillCamScene s;
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    BulletTimeController& t = KillCamScene::bulletTime();
    // The target is removed right after the launch, so by the time the bullet comes within the
    // switch radius its hit transform is empty.
    engine::destroyNow(s.object("KillTarget"));
    Bullet& b = KillCamScene::bullet();
    while ((b.hitPoint - b.transform().position()).magnitude() > 4.5f) s.world.frame();
    // The mark is set, so the switch is not tried again, but its effects are all absent: the track
    // and dolly stay, and the time scale and noise keep their flight values.
    EXPECT_TRUE(t.isLastCameraActive);
    EXPECT_TRUE(t.trackInstance);
    EXPECT_TRUE(t.dollyInstance);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(VirtualCamInstance::instance->virtualCam->noiseAmplitudeGain, 1.0f);
}

TEST(BulletTimeController, SetupRotation) {
    struct Case {
        const char* name;
        std::function<void()> store;
        int setups;
        bool testing;
        int testingIndex;
        int index, stored;
        bool flareShown;
    };
    // The usual choice is the stored index plus one, wrapped at the number of setups, and it is
    // stored back: 1 with two setups gives 2 % 2 = 0. Values that cannot be used as an index
    // (negative, the largest int, a text) must still end inside the range. Testing mode picks its
    // own index, clamped to the last setup, while the store moves on as usual. The flare is shown
    // with setup 0 and hidden with setup 1.
    for (const Case& c : {
             Case{"fresh install, two setups", [] {}, 2, false, 0, 1, 1, false},
             Case{"after setup 1", [] { engine::Prefs::setInt("BulletTrack", 1); }, 2, false, 0, 0, 0, true},
             Case{"one setup", [] { engine::Prefs::setInt("BulletTrack", 0); }, 1, false, 0, 0, 0, true},
             Case{"a negative store", [] { engine::Prefs::setInt("BulletTrack", -7); }, 2, false, 0, 0, 0, true},
             Case{"the largest store", [] { engine::Prefs::setInt("BulletTrack", 2147483647); }, 2, false, 0, 0, 0,
                  true},
             Case{"a text", [] { engine::Prefs::setString("BulletTrack", "seven"); }, 2, false, 0, 1, 1, false},
             Case{"testing setup 0", [] {}, 2, true, 0, 0, 1, true},
             Case{"testing setup 5 of two", [] {}, 2, true, 5, 1, 1, false},
         }) {
        SCOPED_TRACE(c.name);
        KillCamScene s;
        // Written after the scene has loaded and before the launch, which is when the value is
        // read.
        c.store();
        BulletTimeController& t = KillCamScene::bulletTime();
        t.bulletTackingSetup.resize(static_cast<size_t>(c.setups));
        t.isTestingBullet = c.testing;
        t.testingBulletIndex = c.testingIndex;
        engine::LogCapture log;
        s.launch(KillCamScene::hitOn("KillTarget/Head"));
        EXPECT_EQ(t.selectedTrackingSetup, c.index);
        EXPECT_EQ(engine::Prefs::getInt("BulletTrack"), c.stored);
        EXPECT_EQ(KillCamScene::bullet().bulletFlare->activeSelf(), c.flareShown);
        // Of all the cases, only the testing index 5 is reported; the odd stored values are
        // corrected silently.
        EXPECT_EQ(log.count(LogLevel::Error), c.testingIndex == 5 ? 1 : 0);
    }
}

TEST(BulletTimeController, NoSetupsStillKills) {
    KillCamScene s;
    // Without setups there is no track to ride, so the sequence must report it and do without the
    // track and dolly, while the bullet's own flight goes on.
    KillCamScene::bulletTime().bulletTackingSetup.clear();
    engine::LogCapture log;
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    EXPECT_EQ(linesWith(log, LogLevel::Error, "no bullet track setups"), 1);
    EXPECT_FALSE(KillCamScene::bulletTime().trackInstance);
    EXPECT_FALSE(KillCamScene::bulletTime().dollyInstance);
    EXPECT_FALSE(KillCamScene::controller().virtualCam->transform().root().object().activeSelf());
    s.untilArrived();
    // The kill depends on the bullet alone; a missing camera setup must not keep the stage from
    // clearing.
    EXPECT_EQ(KillCamScene::health("KillTarget").Health, 0);
}

TEST(BulletTimeController, TrackRidesOnTheBulletAndTheDollyCoversIt) {
    KillCamScene s;
    // The stored value is the setup used last, so 0 makes this launch take setup 1.
    engine::Prefs::setInt("BulletTrack", 0);  // setup 1, the curve
    BulletTimeController::BulletTrackingSetup& setup = KillCamScene::bulletTime().bulletTackingSetup[1];
    const engine::Transform& pose = setup.avaliableTrack->path->transform();
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    BulletTimeController& t = KillCamScene::bulletTime();
    ASSERT_TRUE(t.trackInstance);
    engine::Transform& track = t.trackInstance->transform();
    EXPECT_EQ(track.parent(), &KillCamScene::bullet().transform());
    // The track's designed pose becomes its local pose on the bullet, so the path is laid out
    // relative to the bullet and not to the scene.
    EXPECT_LT((track.localPosition() - pose.position()).magnitude(), 1e-5f);
    const float distance = (t.targetPosition - KillCamScene::bullet().transform().position()).magnitude();
    // The cart has to finish the track in the time the bullet needs for its distance: a track of
    // 20 units over a flight of 40 gives half the bullet's speed.
    EXPECT_NEAR(t.dollyInstance->cart->speed, KillCamScene::bullet().GetBulletSpeed() * t.trackInstance->length() / distance,
                1e-3f);
    EXPECT_EQ(t.dollyInstance->virtualCamera->lookAt.get(), &KillCamScene::bullet().transform());
    const Vector3 before = track.position();
    s.world.runFrames(10);
    EXPECT_GT((track.position() - before).magnitude(), 0.5f);  // it moves with the bullet
}

TEST(CameraCartController, InitDollyKeepsTheSpeedAtZero) {
    engine::test::World world;
    engine::Ref<SceneObject> o = world.spawnObject("Dolly");
    auto& cart = o->add<engine::DollyCart>();
    cart.speed = 3.0f;
    auto& camera = SceneObject::create("Cam", *o)->add<engine::VirtualCamera>();
    auto& dolly = o->add<CameraCartController>();
    auto& track = world.spawnObject("Track")->add<engine::SplineTrack>();
    engine::Ref<SceneObject> target = world.spawnObject("Target");
    // A speed of 0 means "keep the cart's own", so the 3 set above must survive.
    dolly.InitDolly(track, target->transform(), 0.0f);
    EXPECT_FLOAT_EQ(cart.speed, 3.0f);
    EXPECT_EQ(cart.track.get(), &track);
    // The look-at target is set only with followTarget on; the second call below checks the other
    // case.
    EXPECT_FALSE(camera.lookAt);  // no followTarget
    dolly.followTarget = true;
    dolly.InitDolly(track, target->transform(), 7.0f);
    EXPECT_FLOAT_EQ(cart.speed, 7.0f);
    EXPECT_EQ(camera.lookAt.get(), &target->transform());
}

// ------------------------------------------------------------------------------ path checks

TEST(CameraPathController, PathChecks) {
    KillCamScene s;
    // The target 10 m in front of the wall, facing it; the box a metre wide.
    engine::Ref<SceneObject> target = s.world.spawnObject("PathTarget");
    target->transform().setPosition({3.0f, 1.5f, 20.0f});
    s.world.frame();
    auto& sweep = *KillCamScene::bulletTime().bulletTackingSetup[0].avaliableTrack;
    auto* bulletPath = dynamic_cast<BulletCameraPathController*>(&sweep);
    ASSERT_NE(bulletPath, nullptr);
    // Centres the box on its object, so the sweep's reach depends on the distances alone.
    bulletPath->boxCollider->setCenter({});
    {
        engine::LogCapture log;
        // The wall is 10 units ahead: a sweep of 5 stops short of it and one of 15 runs into it.
        // Only the blocked sweep names the wall in the log.
        EXPECT_TRUE(bulletPath->CheckIfPathISClear(target->transform(), 5.0f, {}));  // short of the wall
        EXPECT_FALSE(bulletPath->CheckIfPathISClear(target->transform(), 15.0f, {}));
        EXPECT_EQ(linesWith(log, LogLevel::Error, "PathWall"), 1);
    }
    s.object("PathWall").setLayer(9);
    s.world.frame();
    // The mask lists layers to be ignored. With the wall moved to layer 9, the same 15 unit sweep
    // comes out clear.
    bulletPath->mask = engine::LayerMask::of(9);
    EXPECT_TRUE(bulletPath->CheckIfPathISClear(target->transform(), 15.0f, {}));

    // The overlap check at the wall, listing its layer number as a raw value.
    engine::Ref<SceneObject> o = s.world.spawnObject("EnemyPath");
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({2.0f, 2.0f, 2.0f});
    box.setTrigger(true);
    o->setActive(false);
    auto& overlap = o->add<EnemyCameraPathController>();
    overlap.boxCollider = box;
    // Moves the target from 10 units in front of the wall into it, since this check looks for
    // overlaps at the target and sweeps no distance.
    target->transform().setPosition({3.0f, 1.5f, 30.0f});
    s.world.frame();
    // The raw value 9 is binary 1001, which stands for layers 0 and 3. The wall on layer 9 is
    // therefore not excluded and still blocks the path.
    overlap.excludedMasks = {engine::LayerMask{9}};
    {
        engine::LogCapture log;
        EXPECT_FALSE(overlap.CheckIfPathISClear(target->transform(), 0.0f, {}));
        EXPECT_EQ(linesWith(log, LogLevel::Error, "not free"), 1);
        EXPECT_EQ(linesWith(log, LogLevel::Info, "PathWall"), 1);
    }
    // of(9) sets bit 9, the value 512, which does exclude the wall's layer.
    overlap.excludedMasks = {engine::LayerMask::of(9)};  // the bit, not the number
    EXPECT_TRUE(overlap.CheckIfPathISClear(target->transform(), 0.0f, {}));
}

// ------------------------------------------------------------------------------ small parts

TEST(EnemyController, ShotWithoutBodyAndStopAnimation) {
    KillCamScene s;
    EnemyController& enemy = *s.object("RagdollTarget").find<EnemyController>();
    engine::RigidBody& chest = *s.object("RagdollTarget/Chest").find<engine::RigidBody>();
    enemy.StopAnimation();
    EXPECT_FALSE(s.object("RagdollTarget").find<engine::Animator>()->enabled());
    // StopAnimation must leave the bodies alone; making them dynamic is the job of OnEnemyShot.
    EXPECT_TRUE(chest.isKinematic());  // the animator only
    // An empty body reference is valid input: the model still drops into its ragdoll, just without
    // a push.
    enemy.OnEnemyShot({0.0f, 0.0f, 1.0f}, {});
    s.world.frame();
    EXPECT_FALSE(chest.isKinematic());
    // The shot's direction was along z, so hardly any speed on that axis shows that no impulse was
    // given, while falling stays allowed.
    EXPECT_LT(std::fabs(chest.velocity().z), 1.0f);  // no impulse
}

TEST(VirtualCamInstance, FirstWokenStays) {
    KillCamScene s;
    VirtualCamInstance* first = VirtualCamInstance::instance.get();
    ASSERT_NE(first, nullptr);
    // A second instance wakes while the first is alive and must not take its place.
    s.world.spawn<VirtualCamInstance>("Another");
    EXPECT_EQ(VirtualCamInstance::instance.get(), first);
}

// ------------------------------------------------------------------------------ steady frames

TEST(BulletLaunchController, FlightAndLookAtAllocateNothing) {
    KillCamScene s;
    // Stretches the ease-out's hold to 3 s, which makes room for measuring 120 frames inside it.
    GameEffectsController::instance->slowMoTime = 3.0f;
    s.realSeconds(1.0);
    s.launch(KillCamScene::hitOn("KillTarget/Head"));
    // The launch may allocate, for its listener, routines and track; one frame lets that pass
    // before counting starts.
    s.world.frame();
    Bullet& b = KillCamScene::bullet();
    {
        engine::test::AllocationScope allocations;
        while ((b.hitPoint - b.transform().position()).magnitude() > 6.0f) s.world.frame();
        // The count ends 6 units out, after the speed boost but before the camera switch at 5,
        // which removes the track and is no steady frame.
        EXPECT_EQ(allocations.count(), 0u) << "flight";
    }
    s.untilArrived();
    // Inside the ease-out's hold, held for 3 s here, once its first blur tween has ended (the tween
    // runner grows its free list once, when its first tween ends) and before the win panel.
    s.realSeconds(0.6);
    {
        engine::test::AllocationScope allocations;
        s.world.runFrames(120);
        EXPECT_EQ(allocations.count(), 0u) << "look-at";
    }
}

}  // namespace
