#pragma once
// Critically damped smoothing towards a target, as used for animator parameters that ease
// (strafe amount, speed, turn). It is the exact solution of a critically damped spring with
// angular frequency 2 / smoothTime, so a step response never overshoots whatever the frame time.

namespace engine {

// Moves `current` towards `target` over `dt` seconds; `velocity` carries over between calls.
// A smoothTime of zero or less jumps to the target and stops.
float criticalDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace engine
