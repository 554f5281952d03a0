#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class RigidBody;
class Transform;

// One wheel of a car, from content: mount point in the car's frame and its suspension.
struct CarWheel {
    Vector3 position;
    float radius = 0.35f;
    float restLength = 0.3f;     // suspension travel at rest
    float stiffness = 30000.0f;  // N per metre of compression
    float damping = 4000.0f;     // N per metre per second
    float friction = 1.2f;
    bool steer = false;
    bool drive = false;
};

// A ray-cast car on the object's rigid body: every wheel casts down, its spring and damper hold
// the body up, driven wheels push along the ground, all wheels grip sideways. The suspension
// runs whenever the object is active and the body dynamic, so a parked car stands on its wheels
// with the controller disabled. Enabled, the controller reads the driver's axes and drives; with
// the controller disabled or the engine off the brakes are held.
class CarController : public Component {
    ENGINE_COMPONENT(CarController, Component)

public:
    std::vector<CarWheel> wheels;
    float engineForce = 6000.0f;  // N shared by the driven wheels at full throttle
    float brakeForce = 2500.0f;   // N per m/s of rolling speed, per wheel, up to the grip
    float maxSteerAngle = 30.0f;  // degrees
    float steerSpeed = 120.0f;    // degrees per second towards the input
    float topSpeed = 20.0f;       // m/s
    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";

    void StartEngine();
    void StopEngine();
    bool running() const { return engineOn; }
    // Forward speed in m/s (negative when reversing).
    float speed() const;
    float steerAngle() const { return steer; }
    bool grounded(int wheel) const;

protected:
    void onWake() override;
    void onFrame() override;
    void onDisable() override;

private:
    friend class CarWheelsStep;
    void physicsStep();

    Ref<RigidBody> body;
    bool engineOn = false;
    float throttle = 0.0f;
    float steerInput = 0.0f;
    float steer = 0.0f;
    std::vector<bool> contact;
};

// Runs the car's wheels every physics step, whatever the controller's enabled flag says.
class CarWheelsStep : public Component {
    ENGINE_COMPONENT(CarWheelsStep, Component)

public:
    Ref<CarController> car;

protected:
    void onPhysicsStep() override;
};

// Follows a car from behind: `distance` back along its flattened forward, `height` up, eased by
// `smoothing` per second, looking at the car plus `lookOffset`.
class ChaseCamera : public Component {
    ENGINE_COMPONENT(ChaseCamera, Component)

public:
    Ref<Transform> target;
    float distance = 6.0f;
    float height = 2.5f;
    float smoothing = 5.0f;
    Vector3 lookOffset{0.0f, 1.0f, 0.0f};

protected:
    void onLateFrame() override;

private:
    bool placed = false;
};

}  // namespace engine
