#include "modes/zombie/ZDestroyedCars.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// An inactive wreck: a 2 m cube body (so a push off its centre turns it about the axis the lever
// arm gives) under a "Street" parent that stands away from the origin.
struct Wreck {
    engine::test::World world;
    Ref<SceneObject> street, car;
    Ref<engine::RigidBody> body;

    explicit Wreck(bool withBody = true) {
        street = world.spawnObject("Street");
        street->transform().setPosition({30, 0, -12});
        car = SceneObject::create("Car", *street);
        car->setActive(false);
        car->transform().setLocalPosition({2, 3, 0});
        if (withBody) {
            car->add<engine::BoxCollider>().setSize({2, 2, 2});
            body = car->add<engine::RigidBody>().self();
            body->setMass(1.0f);
            body->setUseGravity(false);
        }
        car->add<ZDestroyedCars>().force = 600.0f;
    }
};

TEST(ZDestroyedCars, EnablingDetachesPushesUpAtTheDrawnOffsetAndRemovesItFiveSecondsLater) {
    Wreck w;
    w.world.frame();
    // The two whole-metre offsets the push will draw, x first.
    const std::uint64_t before = engine::Random::state();
    const int dx = engine::Random::range(-20, 20);
    const int dz = engine::Random::range(-20, 20);
    engine::Random::setState(before);
    ASSERT_TRUE(dx != 0 && dz != 0) << "pick another seed: a zero offset tells nothing about its axis";

    w.car->setActive(true);
    EXPECT_EQ(w.car->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(w.car->transform().position().x, 32.0f) << "keeps its place in the world";
    EXPECT_FLOAT_EQ(w.car->transform().position().y, 3.0f);

    w.world.runFrames(3);
    ASSERT_TRUE(w.body);
    EXPECT_GT(w.body->velocity().y, 0.0f);
    EXPECT_NEAR(w.body->velocity().x, 0.0f, 1e-4f);
    // Up force at (dx, 0, dz) from the centre: a turn of (-dz, 0, dx) times the same factor.
    const Vector3 spin = w.body->spin();
    ASSERT_GT(std::abs(spin.x) + std::abs(spin.z), 0.1f);
    EXPECT_NEAR(spin.y, 0.0f, 1e-3f);
    EXPECT_GT(spin.x * static_cast<float>(-dz), 0.0f);
    EXPECT_GT(spin.z * static_cast<float>(dx), 0.0f);
    EXPECT_NEAR(spin.z / spin.x, static_cast<float>(dx) / static_cast<float>(-dz), 1e-2f);

    w.world.runUntil(engine::unscaledTime() + 4.8);
    EXPECT_TRUE(w.car) << "still there just before 5 s";
    w.world.runUntil(engine::unscaledTime() + 0.4);
    EXPECT_FALSE(w.car);
    EXPECT_TRUE(w.street) << "the parent it left stays";
}

TEST(ZDestroyedCars, AWreckWithoutABodyStillLeavesItsParentAndGoes) {
    Wreck w(false);
    w.world.frame();
    w.car->setActive(true);
    EXPECT_EQ(w.car->transform().parent(), nullptr);
    w.world.runUntil(engine::unscaledTime() + 5.2);
    EXPECT_FALSE(w.car);
}

}  // namespace
