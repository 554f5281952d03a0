#include "missions/Projectile.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"

namespace {

// A bullet flying 10 m towards a hit box at 100 m/s, its arrival reported 1 m early.
struct Flight {
    engine::test::World world;
    engine::Ref<CharacterHealth> target = world.spawn<CharacterHealth>("Target");
    engine::Ref<BodyPartHealth> box = &target->object().add<BodyPartHealth>();
    engine::Ref<Projectile> bullet = world.spawn<Projectile>("Bullet");

    explicit Flight(float distance) {
        world.frame();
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
    EXPECT_EQ(frames, 6);  // 9 m at 100/60 m a frame
    EXPECT_EQ(f.target->Health, 60);
    EXPECT_EQ(f.bullet->onBulletReachEvent.kind, BulletReach::Kind::None);
    EXPECT_FALSE(f.bullet->ended);
}

TEST(Projectile, BulletThatTimesOutRaisesNothing) {
    Flight f(40.0f);
    f.world.runFrames(18);  // 0.3 s
    EXPECT_FALSE(f.bullet->object().activeSelf());
    EXPECT_EQ(f.bullet->onBulletReachEvent.kind, BulletReach::Kind::None);
    f.bullet->object().setActive(true);  // a later launch that sets no arrival
    f.bullet->Distance = 1.0f;
    f.world.runFrames(3);
    EXPECT_EQ(f.target->Health, 100);
}

TEST(Projectile, ArrivalWhoseHitBoxIsGoneSkipsThatStep) {
    Flight f(5.0f);
    engine::destroy(*f.box);
    f.world.runFrames(5);
    EXPECT_FALSE(f.bullet->object().activeSelf());
    EXPECT_EQ(f.target->Health, 100);
}

}  // namespace
