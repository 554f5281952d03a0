/*
 * Checks a bullet's life from launch to its return to the pool: arrival, timeout, a target that
 * vanishes in flight, and the launch sound. The flight tests share a fixture that fires at a hit
 * box and compare health and the arrival record afterwards, while the sound test uses a bullet
 * from the mission scene's pool.
 */
#include "missions/Projectile.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/testing/MissionScene.h"
#include "player/ImpactsPoolManager.h"
#include "engine/audio/audio_source.h"

namespace {

// A bullet flying 10 m towards a hit box at 100 m/s, its arrival reported 1 m early.
struct Flight {
    // These members are initialised in the order written, and each one needs those above it: the
    // box is added to the target, which lives in the world.
    engine::test::World world;
    engine::Ref<CharacterHealth> target = world.spawn<CharacterHealth>("Target");
    engine::Ref<BodyPartHealth> box = &target->object().add<BodyPartHealth>();
    engine::Ref<Projectile> bullet = world.spawn<Projectile>("Bullet");

    explicit Flight(float distance) {
        world.frame();
        // Switched off before the shot is set up, so that switching it on again starts a new
        // flight with the path at zero. The record is filled in between, because a return to the
        // pool during the first frame would have erased it.
        bullet->object().setActive(false);
        bullet->Speed = 100.0f;
        bullet->Distance = distance;
        bullet->onBulletReachEvent.kind = BulletReach::Kind::Player;
        bullet->onBulletReachEvent.damage = 40.0f;
        bullet->onBulletReachEvent.hitBox = box;
        bullet->object().setActive(true);
    }
};

TEST(Projectile, ArrivesItsDistanceLessTheThresholdThenReturnsToThePool) {
    Flight f(10.0f);
    int frames = 0;
    while (f.bullet->object().activeSelf() && frames < 60) {
        f.world.frame();
        ++frames;
    }
    // 9 / 1.667 is 5.4, so the sixth frame is the first to reach the arrival point. That is 0.1 s,
    // well inside the 0.3 s lifetime.
    EXPECT_EQ(frames, 6);  // 9 m at 100/60 m a frame
    // Full health of 100 less the record's 40.
    EXPECT_EQ(f.target->Health, 60);
    EXPECT_EQ(f.bullet->onBulletReachEvent.kind, BulletReach::Kind::None);
    EXPECT_FALSE(f.bullet->ended);
}

TEST(Projectile, BulletThatTimesOutRaisesNothing) {
    // Arrival would need 39 m, but 18 frames at 100 m/s cover only 30 m, so the lifetime runs out
    // first.
    Flight f(40.0f);
    f.world.runFrames(18);  // 0.3 s
    EXPECT_FALSE(f.bullet->object().activeSelf());
    EXPECT_EQ(f.bullet->onBulletReachEvent.kind, BulletReach::Kind::None);
    f.bullet->object().setActive(true);  // a later launch that sets no arrival
    // Distance equals the threshold, so the very first step arrives. The health stays at 100 only
    // because the timeout erased the earlier shot's record.
    f.bullet->Distance = 1.0f;
    f.world.runFrames(3);
    EXPECT_EQ(f.target->Health, 100);
}

TEST(Projectile, ArrivalWhoseHitBoxIsGoneSkipsThatStep) {
    Flight f(5.0f);
    // Arrival is due at 4 m, in the third frame. By then the record's reference to the destroyed
    // box reads as empty, so the damage is skipped and the bullet still goes back to the pool.
    engine::destroy(*f.box);
    f.world.runFrames(5);
    EXPECT_FALSE(f.bullet->object().activeSelf());
    EXPECT_EQ(f.target->Health, 100);
}

// The pooled bullet of the mission scene: one of its two launch sounds when it is sent.
TEST(Projectile, LaunchSoundTable) {
    struct Case {
        const char* name;
        float chance;
        bool clips;
        bool plays;
    };
    for (const Case& c : {Case{"always", 1.0f, true, true}, Case{"never", 0.0f, true, false},
                          Case{"no launch sounds", 1.0f, false, false}}) {
        SCOPED_TRACE(c.name);
        mission_test::MissionScene s;
        engine::SceneObject& pooled = s.object("MissionBullets").transform().child(0).object();
        Projectile& bullet = *pooled.find<Projectile>();
        // The chance and the clips must be set while the bullet is inactive, because activation
        // itself plays the sound.
        bullet.soundPlayChance = c.chance;
        if (!c.clips) bullet.releasedSounds.clear();
        pooled.setActive(true);
        const engine::AudioSource& sound = *pooled.find<engine::AudioSource>();
        EXPECT_EQ(sound.isPlaying(), c.plays);
        if (c.plays) {
            // The pick is random, so either clip is accepted.
            EXPECT_TRUE(sound.clip == engine::AudioClip::find("MissionBulletWhiz1") ||
                        sound.clip == engine::AudioClip::find("MissionBulletWhiz2"));
        }
        EXPECT_EQ(bullet.impactsPoolManager.get(), ImpactsPoolManager::instance.get());
        bullet.OnExplosiveHit({1.0f, 2.0f, 3.0f});  // nothing happens
        EXPECT_TRUE(pooled.activeSelf());
    }
}

}  // namespace
