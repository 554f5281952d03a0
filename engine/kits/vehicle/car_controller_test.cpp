/*
 * Drives a four-wheeled car on flat ground through the real physics step and checks where it ends
 * up. Most cases let the car settle on its suspension first, then start the engine, feed gamepad
 * axes and run on to a later time. The expected values follow from the car's mass, the default
 * wheel settings and the 0.02 s step.
 */
#include "engine/kits/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// A 1000 kg car on flat ground, wheels at the body's height, stepped every 0.02 s.
struct CarRig {
    test::World world;
    Ref<SceneObject> car;
    Ref<CarController> controller;
    Ref<RigidBody> body;

    explicit CarRig(bool kinematic = false) {
        setFixedStep(0.02f);
        auto ground = world.spawnObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->add<BoxCollider>().setSize({400, 1, 400});

        car = world.spawnObject("Car");
        // Inactive while it is put together, so that the controller wakes with its rigid body and
        // wheels already in place.
        car->setActive(false);
        // The wheels reach 0.65 m down from the body origin and the ground's top is at y = 0, so
        // the car drops 0.15 m before they touch.
        car->transform().setPosition({0, 0.8f, 0});
        auto& box = car->add<BoxCollider>();
        box.setSize({1.8f, 0.5f, 4.0f});
        // The box spans 0.35 to 0.85 m above the origin, which keeps it off the ground while the
        // wheels carry the car.
        box.setCenter({0, 0.6f, 0});
        auto& rb = car->add<RigidBody>();
        rb.setMass(1000.0f);
        rb.setKinematic(kinematic);
        auto& c = car->add<CarController>();
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.3f, 1.3f}) {
                CarWheel w;
                w.position = {x, 0, z};
                // The front wheels steer and the rear wheels drive.
                w.steer = z > 0;
                w.drive = z < 0;
                c.wheels.push_back(w);
            }
        car->setActive(true);
        controller = c.self();
        body = rb.self();
    }
    // Gamepad axes: 1 is "Vertical" (inverted in the input map), 0 is "Horizontal".
    void drive(float throttle, float steer) {
        Input::source().gamepadAxis(1, -throttle);
        Input::source().gamepadAxis(0, steer);
    }
    float restHeight() const {
        const CarWheel& w = controller->wheels[0];
        // Each wheel carries 2452.5 N, which compresses a 30000 N/m spring by 0.08175 m: 0.65 -
        // 0.08175 = 0.568 m.
        return w.restLength + w.radius - 1000.0f * 9.81f / 4.0f / w.stiffness;
    }
};

TEST(KitsCar, RestsOnItsSuspension) {
    CarRig rig;
    rig.world.runUntil(2.0);
    EXPECT_NEAR(rig.car->transform().position().y, rig.restHeight(), 0.03f);
    EXPECT_LT(rig.body->velocity().magnitude(), 0.05f);
}

TEST(KitsCar, ThrottleDrivesOnlyWithTheEngineOn) {
    for (bool engine : {false, true}) {
        SCOPED_TRACE(engine);
        CarRig rig;
        rig.world.runUntil(1.0);
        if (engine) rig.controller->StartEngine();
        rig.drive(1.0f, 0.0f);
        rig.world.runUntil(4.0);
        if (engine) {
            // 6000 N on 1000 kg is 6 m/s² at best, so 8 m/s takes about 1.3 s of the 3 s given.
            EXPECT_GT(rig.controller->speed(), 8.0f);
            EXPECT_LT(std::fabs(rig.car->transform().position().x), 0.1f) << "no drift";
        } else {
            EXPECT_LT(std::fabs(rig.controller->speed()), 0.05f);
        }
    }
}

TEST(KitsCar, SteeringSignGivesTheYawSign) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        CarRig rig;
        rig.world.runUntil(1.0);
        rig.controller->StartEngine();
        rig.drive(0.6f, steer);
        rig.world.runUntil(4.0);
        const float yaw = Vector3::signedAngle(Vector3::forward(), rig.car->transform().forward(), Vector3::up());
        // The product is positive only when the car yaws to the side of the input, whichever sign
        // that has.
        EXPECT_GT(yaw * steer, 5.0f);
    }
}

TEST(KitsCar, DisabledControllerIgnoresTheDriver) {
    CarRig rig;
    rig.world.runUntil(1.0);
    rig.controller->StartEngine();
    // The engine flag stays on; being disabled is enough to hold the brakes.
    rig.controller->setEnabled(false);
    rig.drive(1.0f, 1.0f);
    rig.world.runUntil(3.0);
    EXPECT_LT(std::fabs(rig.controller->speed()), 0.05f);
    EXPECT_NEAR(rig.car->transform().position().y, rig.restHeight(), 0.03f) << "parked on its suspension";
}

TEST(KitsCar, KinematicBodyDoesNotMove) {
    CarRig rig(true);
    rig.controller->StartEngine();
    rig.drive(1.0f, 0.0f);
    rig.world.runUntil(2.0);
    // The car still hangs at its start height, so neither gravity nor the wheel forces moved it.
    EXPECT_EQ(rig.car->transform().position(), (Vector3{0, 0.8f, 0}));
}

TEST(KitsCar, TopSpeedIsHeld) {
    CarRig rig;
    rig.controller->topSpeed = 6.0f;
    rig.world.runUntil(1.0);
    rig.controller->StartEngine();
    rig.drive(1.0f, 0.0f);
    rig.world.runUntil(8.0);
    // The limit is reached after about 1 s and the rest of the run checks that it holds. One step
    // adds at most 6 * 0.02 = 0.12 m/s beyond it, well inside the tolerance.
    EXPECT_NEAR(rig.controller->speed(), 6.0f, 0.5f);
}

TEST(KitsCar, NoRigidBodyDisablesTheController) {
    test::World world;
    LogCapture log;
    auto c = world.spawn<CarController>("Wreck");
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST(KitsCar, ChaseCameraEndsBehindAtDistanceAndHeight) {
    CarRig rig;
    auto& chase = rig.world.spawnObject("Chase Camera")->add<ChaseCamera>();
    chase.target = rig.car->transform().self();
    chase.distance = 6.0f;
    chase.height = 2.5f;
    rig.world.runUntil(3.0);
    const Vector3 offset = chase.transform().position() - rig.car->transform().position();
    // The parked car faces +Z, so behind it is -Z.
    EXPECT_NEAR(offset.z, -6.0f, 0.05f);
    EXPECT_NEAR(offset.y, 2.5f, 0.05f);
    EXPECT_NEAR(offset.x, 0.0f, 0.05f);
}

}  // namespace
}  // namespace engine
