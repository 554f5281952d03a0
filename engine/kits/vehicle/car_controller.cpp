/*
 * Simulates a car whose wheels are rays cast from a rigid body, and a camera that trails a target.
 * The frame callback samples the driver's axes into fields, and the physics step turns those
 * fields into forces on the body. A helper component added on waking calls that step, so
 * suspension and brakes go on working while the controller is disabled. For each wheel the
 * suspension load comes first, because it limits the sideways grip and the braking.
 */
#include "engine/kits/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"

ENGINE_METHODS(engine::CarController, StartEngine, StopEngine)
ENGINE_FIELDS(engine::CarController, engineForce, brakeForce, maxSteerAngle, steerSpeed, topSpeed, throttleAxis, steerAxis)
ENGINE_FIELDS(engine::CarWheelsStep, car)
ENGINE_FIELDS(engine::ChaseCamera, target, distance, height, smoothing, lookOffset)

namespace engine {
namespace {
// Share of the centre of mass height that grip forces keep as a lever arm: with the centre 0.5 m
// above the contact they act 0.45 m up.
constexpr float kRollInfluence = 0.1f;
}

void CarController::onWake() {
    body = Ref<RigidBody>(object().find<RigidBody>());
    if (!body) {
        logError("car controller on " + object().path() + ": no rigid body; disabled");
        setEnabled(false);
        return;
    }
    contact.assign(wheels.size(), false);
    // An existing step component is left as it is, so the wheels are not stepped twice.
    if (!object().find<CarWheelsStep>()) object().add<CarWheelsStep>().car = self();
}

void CarController::StartEngine() { engineOn = true; }
void CarController::StopEngine() { engineOn = false; }

float CarController::speed() const { return body ? Vector3::dot(body->velocity(), transform().forward()) : 0.0f; }

// False for an index out of range, which covers every index before waking has sized the contact
// list.
bool CarController::grounded(int wheel) const {
    return wheel >= 0 && wheel < static_cast<int>(contact.size()) && contact[static_cast<std::size_t>(wheel)];
}

void CarController::onFrame() {
    throttle = std::clamp(Input::axis(throttleAxis), -1.0f, 1.0f);
    steerInput = std::clamp(Input::axis(steerAxis), -1.0f, 1.0f);
}

// Clears the stored input, so that a controller enabled again does not act on old axis values
// before its next frame.
void CarController::onDisable() {
    throttle = 0.0f;
    steerInput = 0.0f;
}

void CarController::physicsStep() {
    if (!body || body->isKinematic() || !object().activeInHierarchy()) return;
    const float dt = frameTime();
    if (dt <= 0.0f) return;
    const bool driving = enabled() && engineOn;
    // Disabled, the wheels turn back to straight ahead at the same limited rate instead of
    // snapping.
    steer = moveTowards(steer, (enabled() ? steerInput : 0.0f) * maxSteerAngle, steerSpeed * dt);

    const Transform& t = transform();
    const Vector3 up = t.up();
    const Vector3 velocity = body->velocity();
    const Vector3 spin = body->spin();
    const Vector3 centre = body->worldCenterOfMass();
    const float forwardSpeed = Vector3::dot(velocity, t.forward());
    // Mass carried per wheel, 250 kg for a 1000 kg car on four wheels. The lower bound of 1 avoids
    // dividing by zero when there are no wheels.
    const float massShare = body->mass() / std::max<float>(1.0f, static_cast<float>(wheels.size()));
    int driven = 0;
    for (const CarWheel& w : wheels) driven += w.drive;

    // The wheel list is public and may change size after waking; contact must match it before it
    // is indexed below.
    if (contact.size() != wheels.size()) contact.assign(wheels.size(), false);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const CarWheel& w = wheels[i];
        const Vector3 mount = t.transformPoint(w.position);
        const float reach = w.restLength + w.radius;
        Hit hits[4];
        // The ray can hit the car's own colliders, so several hits are fetched and the nearest one
        // on another body is taken.
        const int n = Physics::castRayAll(mount, -up, hits, 4, reach);
        const Hit* ground = nullptr;
        for (int h = 0; h < n; ++h)
            if (hits[h].rigidbody.get() != body.get() && (!ground || hits[h].distance < ground->distance)) ground = &hits[h];
        contact[i] = ground != nullptr;
        if (!ground) continue;

        const Vector3 pointVelocity = velocity + Vector3::cross(spin, ground->point - centre);
        const float compression = reach - ground->distance;
        // A rising body lowers the load and a sinking one raises it. The floor at 0 keeps the
        // spring from pulling the car down. At rest, 0.08175 m of compression at 30000 N/m gives
        // 2452.5 N, a quarter of 1000 kg.
        const float load = std::max(0.0f, w.stiffness * compression - w.damping * Vector3::dot(pointVelocity, up));
        body->pushAt(up * load, mount);

        // Grip forces act near the centre of mass height rather than at the contact patch, so
        // they steer and brake the car without rocking it onto its side (most of the roll
        // torque is left out, as ray-cast vehicles do).
        const Vector3 gripPoint = ground->point + up * (Vector3::dot(centre - ground->point, up) * (1.0f - kRollInfluence));
        const Vector3 gripVelocity = velocity + Vector3::cross(spin, gripPoint - centre);
        const Quaternion turn = w.steer ? Quaternion::angleAxis(steer, up) : Quaternion::identity();
        const Vector3 forward = Vector3::projectOnPlane(turn * t.forward(), ground->normal).normalized();
        const Vector3 side = Vector3::cross(ground->normal, forward).normalized();
        const float grip = w.friction * load;

        // Sideways: cancel the slide this step, up to the grip.
        const float sideSpeed = Vector3::dot(gripVelocity, side);
        // Takes off half of the slide per step: 1 m/s with a 250 kg share and dt 0.02 asks for
        // 6250 N, which a grip of 1.2 * 2452.5 = 2943 N then limits.
        const float lateral = std::clamp(-0.5f * sideSpeed * massShare / dt, -grip, grip);
        // Along the wheel: drive, or hold the brakes.
        float longitudinal = 0.0f;
        if (driving) {
            // At the top speed the drive force is cut but no brake is applied, and reversing has
            // the same limit. With the engine on and no throttle the car coasts.
            const bool underTop = throttle >= 0.0f ? forwardSpeed < topSpeed : forwardSpeed > -topSpeed;
            if (w.drive && driven > 0 && underTop) longitudinal = engineForce * throttle / static_cast<float>(driven);
        } else {
            const float rolling = Vector3::dot(gripVelocity, forward);
            longitudinal = std::clamp(-rolling * brakeForce, -grip, grip);
            // Caps the brake at the force that stops this wheel's mass share within the step, so
            // strong brakes on a light body cannot push it backwards.
            longitudinal = std::clamp(longitudinal, -std::fabs(rolling) * massShare / dt, std::fabs(rolling) * massShare / dt);
        }
        body->pushAt(side * lateral + forward * longitudinal, gripPoint);
    }
}

void CarWheelsStep::onPhysicsStep() {
    if (car) car->physicsStep();
}

void ChaseCamera::onLateFrame() {
    if (!target) return;
    Vector3 back = target->forward();
    // Flattened so that a pitching car does not swing the camera up or down. A target pointing
    // straight up or down leaves nothing to normalize, and world forward is used instead.
    back.y = 0.0f;
    back = back.sqrMagnitude() > 1e-8f ? back.normalized() : Vector3::forward();
    const Vector3 desired = target->position() - back * distance + Vector3::up() * height;
    // The first placement jumps straight to the goal; later frames ease towards it from the
    // current position.
    const Vector3 now = placed ? Vector3::lerpUnclamped(transform().position(), desired, followFraction(smoothing, frameTime()))
                               : desired;
    placed = true;
    const Vector3 look = target->position() + lookOffset - now;
    transform().setPositionAndRotation(now, look.sqrMagnitude() > 1e-8f ? Quaternion::lookRotation(look)
                                                                         : transform().rotation());
}

}  // namespace engine
