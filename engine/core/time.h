#pragma once
// Game clocks. Frame values are taken once at the start of each frame; inside physics-step calls
// frameTime() is the fixed step and time() the physics clock.
#include <cstdint>

namespace engine {

// Scaled seconds of this frame (the fixed step inside physics-step calls).
float frameTime();
float unscaledFrameTime();
// Exponentially smoothed frame time (s += 0.2 (frameTime - s)), seeded by the first non-zero one.
float smoothedFrameTime();
// Scaled seconds since the process started (the physics clock inside physics-step calls).
float time();
float unscaledTime();
// Unscaled seconds since start, in double precision.
double realTime();
// Scaled seconds since the active scene was loaded with Replace.
float timeSinceSceneLoad();
uint64_t frameCount();
// True while physics-step calls and the simulation step run.
bool inPhysicsStep();

// Scale of game time; negative values are refused (0 is set, with an error line).
float timeScale();
void setTimeScale(float scale);
// Seconds per physics step; 0 or less runs no steps.
float fixedStep();
void setFixedStep(float seconds);
// Longest frame the game clocks accept (longer real frames are clipped).
constexpr float maxFrameTime = 1.0f / 3.0f;
constexpr int maxPhysicsStepsPerFrame = 8;

namespace detail {
// Frame loop interface.
void timeBeginFrame(double unscaledDelta);
// Number of physics steps to run this frame (drains the accumulator).
bool timeNextStep();  // true when another step is due; then enters the step
void timeEndStep();
void timeSceneLoaded();
void timeReset();
}  // namespace detail
}  // namespace engine
