/*
 * Tests the ejected shell's release, spin, landing sound and return to the pool, and then the
 * grenade's fuse. ShellRig adds a body with a known velocity to the shared effects rig, and eject
 * hands that body to the shell as the player's. Most tests set flags on the walker, player or
 * weapons first, eject a shell, run frames and read the shell's state back. The order matters
 * because a shell may leave the gun inside the ejection itself.
 */
#include "player/ShellEjection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "player/ExplosiveObject.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeObject.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"
#include "player/testing/EffectsRig.h"

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using player_test::EffectsRig;

struct ShellRig : EffectsRig {
    Ref<engine::RigidBody> playerBody;  // stands in for the walker's body: only its velocity is read
    ShellRig() {
        Ref<SceneObject> carrier = world.spawnObject("PlayerBody");
        carrier->transform().setPosition({20, 5, 20});
        carrier->add<engine::BoxCollider>();
        playerBody = carrier->add<engine::RigidBody>();
        // Without gravity the body keeps the velocity set below, so the expected motion does not
        // depend on how long a case runs.
        playerBody->setUseGravity(false);
        begin(1.0);
        // All three components are non-zero and differ, which lets a test tell the whole velocity
        // from the one without its vertical part.
        playerBody->setVelocity({2.0f, 1.0f, -3.0f});
        weapons->CurrentWeaponBehaviorComponent = &weapon(Rifle);
    }
    // Gravity is off by default, so the only velocity a released shell shows is the share it took
    // from the player. The landing test turns it on to make the shell fall.
    ShellEjection& eject(bool deadZone = false, bool gravity = false) {
        return ejectShell(playerBody.get(), deadZone, gravity);
    }
};

// Each row sets the player's state and gives the expected hold time and added velocity. Sprinting
// on foot adds nothing although the player is moving, while crawling and walking add the
// horizontal part. The platform row keeps sprinting on to show that it no longer frees the shell
// early.
TEST(ShellDetach, WhenTheShellLeavesTheGunAndWhatMotionItTakes) {
    struct Case {
        const char* what;
        bool platform, bulletTime, deadZone, switching, sprint, prone, moving;
        float leavesAfter;  // seconds; 0: inside the ejection
        Vector3 added;
    };
    const Vector3 none{};
    const Vector3 flat{2.0f, 0.0f, -3.0f}, whole{2.0f, 1.0f, -3.0f};
    const Case cases[] = {
        {"standing still", false, false, false, false, false, false, false, 0.5f, none},
        {"bullet time", false, true, false, false, false, false, false, 0.2f, none},
        {"dead-zone aiming", false, false, true, false, false, false, false, 0.1f, none},
        {"switching weapons", false, false, false, true, false, false, false, 0.0f, none},
        {"sprinting", false, false, false, false, true, false, true, 0.0f, none},
        {"crawling", false, false, false, false, false, true, true, 0.0f, flat},
        {"walking", false, false, false, false, false, false, true, 0.5f, flat},
        {"on a platform", true, false, false, false, true, false, true, 0.5f, whole},
        {"on a platform in bullet time", true, true, false, false, false, false, false, 0.2f, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.walker->playerParented = c.platform;
        rig.player->bulletTimeActive = c.bulletTime;
        rig.weapons->switching = c.switching;
        rig.walker->sprintActive = c.sprint;
        rig.walker->prone = c.prone;
        rig.walker->moving = c.moving;
        const double ejected = engine::time();
        ShellEjection& shell = rig.eject(c.deadZone);
        // A hold time of zero means the shell must already be free when eject returns, before any
        // frame has run.
        EXPECT_EQ(shell.transform().parent() == nullptr, c.leavesAfter == 0.0f);
        while (shell.transform().parent() && engine::time() < ejected + 2.0) rig.frames(1);
        const double left = engine::time() - ejected;
        EXPECT_FALSE(shell.parentState);
        EXPECT_GE(left, c.leavesAfter);
        // Release is checked once per frame, so it may come up to one frame late: for a hold of
        // 0.5 s the upper bound is about 0.517 s.
        EXPECT_LE(left, c.leavesAfter + 1.0 / 60.0 + 1e-4);
        rig.frames(2);  // the velocity change lands with the next physics step (50 a second)
        EXPECT_LT((shell.RigidbodyComponent->velocity() - c.added).magnitude(), 1e-3f);
    }
}

// The same pooled shells are ejected again and again, so the magnitude checks also prove that each
// ejection starts from the weapon's value and not from the last flipped one.
TEST(ShellEjectionSpin, TheWeaponsValuesAreCopiedAndTheUpSpinFlipsAboutHalfTheTime) {
    ShellRig rig;
    WeaponBehavior& rifle = rig.weapon(EffectsRig::Rifle);
    rifle.shellRotateUp = 0.4f;
    rifle.shellRotateSide = 0.3f;
    rifle.shellDuration = 7;
    int flipped = 0;
    for (int i = 0; i < 10000; ++i) {
        ShellEjection& shell = rig.eject();
        ASSERT_FLOAT_EQ(std::fabs(shell.shellRotateUp), 0.4f);
        ASSERT_FLOAT_EQ(shell.shellRotateSide, 0.3f);
        ASSERT_EQ(shell.shellDuration, 7);
        ASSERT_NEAR(shell.shellRemovalTime, shell.startTime + 7.0f, 1e-5f);
        flipped += shell.shellRotateUp < 0.0f ? 1 : 0;
    }
    // For 10000 even flips the mean is 5000 and the standard deviation 50, so the bounds lie four
    // deviations out and a fair generator very rarely misses them.
    EXPECT_GT(flipped, 4800);
    EXPECT_LT(flipped, 5200);
}

// The run without sounds shows that landing still clears soundState, although nothing is played.
TEST(ShellLanding, OnlyTheFirstCollisionClinks) {
    for (bool withSounds : {true, false}) {
        SCOPED_TRACE(withSounds ? "with sounds" : "no sounds");
        ShellRig rig;
        rig.walker->sprintActive = true;  // off the gun at once
        ShellEjection& shell = rig.eject(false, true);
        // The sound list is filled after the ejection, which is early enough because it is first
        // read on the collision.
        if (withSounds) shell.shellSounds = {engine::Audio::clip("CoinHit")};
        // The audio entry's next index is remembered here, so its advance can be used below to
        // count the sounds played.
        const int before = rig.entry(EffectsRig::Audio).nextActive;
        const double until = engine::unscaledTime() + 2.0;
        while (shell.soundState && engine::unscaledTime() < until) rig.frames(1);  // falls to the floor
        EXPECT_FALSE(shell.soundState);
        if (withSounds) {
            EXPECT_EQ(rig.lastSound()->clip.name(), "CoinHit");
            EXPECT_FLOAT_EQ(rig.lastSound()->volume(), 0.75f);
            EXPECT_FLOAT_EQ(rig.lastSound()->minDistance, 1.0f);
            EXPECT_FLOAT_EQ(rig.lastSound()->maxDistance, 50.0f);
        }
        rig.runUntil(engine::unscaledTime() + 1.5);  // it bounces and rolls
        // The index wraps at four, so the difference is taken modulo four: going from 3 to 0 gives
        // (0 - 3 + 4) % 4 = 1, one sound.
        EXPECT_EQ((rig.entry(EffectsRig::Audio).nextActive - before + 4) % 4, withSounds ? 1 : 0);
    }
}

// The weapon's duration is not set here, and the checks at 4.95 s and 5.05 s bracket the expected
// five seconds.
TEST(ShellLanding, TheShellGoesBackToThePoolAfterItsDuration) {
    ShellRig rig;
    ShellEjection& shell = rig.eject();
    const double ejected = engine::time();
    rig.runUntil(engine::unscaledTime() + 4.95);
    EXPECT_TRUE(shell.object().activeSelf());
    // runUntil takes unscaled time while the shell counts game time, so the remaining game time is
    // worked out and added to the unscaled clock.
    rig.runUntil(engine::unscaledTime() + (ejected + 5.05 - engine::time()));
    EXPECT_FALSE(shell.object().activeSelf());
    // Recycling also moves the shell under the pool's transform, wherever it was before.
    EXPECT_EQ(shell.transform().parent(), &rig.pool->transform());
}

TEST(ShellEjectionLinks, WithoutThePlayerTheShellLeavesAtOnceWithOneError) {
    ShellRig rig;
    // Cutting this one link makes the player, the inventory and the movement all unreachable for
    // the shell.
    rig.camera->playerObj = nullptr;
    engine::LogCapture log;
    // Six ejections from four shells use some of them twice, so the count of four below shows that
    // a reused shell does not report again.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.eject().transform().parent(), nullptr);
    rig.frames(2);
    // One line for each of the entry's four shells.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "the shell found no player"), 4);
}

// ---------------------------------------------------------------- fuse

TEST(GrenadeFuse, TheBlastComesInTheFirstFrameAfterTheFuseAndNeverWhileSwitchedOff) {
    ShellRig rig;
    Ref<SceneObject> o = rig.pool->SpawnPooledObj(EffectsRig::Grenades, {0, 3, 5}, {});
    // The time is taken right after the spawn, and the fuse length is set before any frame runs,
    // so the whole 1.2 s is measured.
    const double armed = engine::time();
    o->find<GrenadeObject>()->fuseTimeAmt = 1.2f;
    ExplosiveObject& explosive = *o->find<ExplosiveObject>();
    // Hit points serve as the sign of the blast: the loop ends when they fall to zero or below,
    // and the three-second limit keeps a fuse that never fires from hanging the test.
    explosive.hitPoints = 40.0f;
    while (explosive.hitPoints > 0.0f && engine::time() < armed + 3.0) rig.frames(1);
    const double blast = engine::time() - armed;
    // The blast must come after 1.2 s and no more than one frame later, about 1.217 s.
    EXPECT_GT(blast, 1.2);
    EXPECT_LE(blast, 1.2 + 1.0 / 60.0 + 1e-4);
    EXPECT_FLOAT_EQ(explosive.hitPoints, -1.0f);
    rig.frames(3);
    EXPECT_FLOAT_EQ(explosive.hitPoints, -1.0f);  // later frames change nothing

    Ref<SceneObject> idle = rig.pool->SpawnPooledObj(EffectsRig::Grenades, {2, 3, 5}, {});
    idle->find<GrenadeObject>()->fuseTimeAmt = 0.1f;
    idle->find<ExplosiveObject>()->hitPoints = 40.0f;
    // The grenade is switched off before a frame has run. The wait of 1 s is ten times its fuse,
    // so unchanged hit points mean that the fuse did not act while it was inactive.
    idle->setActive(false);
    rig.runUntil(engine::unscaledTime() + 1.0);
    EXPECT_FLOAT_EQ(idle->find<ExplosiveObject>()->hitPoints, 40.0f);
}

// The grenade runs for five frames in a bare world, so a message repeated each frame would be
// counted more than once.
TEST(GrenadeFuse, AGrenadeWithoutItsExplosiveSaysSoOnce) {
    engine::test::World world;
    engine::LogCapture log;
    Ref<SceneObject> o = world.spawnObject("LoneGrenade");
    o->add<GrenadeObject>();
    world.runFrames(5);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "without its ExplosiveObject"), 1);
}

}  // namespace
