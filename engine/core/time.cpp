/*
 * Keeps the game clocks and decides how many physics steps each frame owes. timeBeginFrame must
 * run first in a frame: it clips and scales the real delta, advances the clocks and adds the
 * scaled time to an accumulator. The loop then calls timeNextStep until it returns false, with
 * timeEndStep after each step taken. While a step is open, frameTime and time answer from the
 * physics values instead of the frame values.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/reset.h"

namespace engine {
namespace {
struct TimeState {
    float scale = 1.0f;
    float step = 0.02f;
    // Frame values (phase 1)
    float frameDelta = 0.0f;
    float unscaledDelta = 0.0f;
    float smoothed = 0.0f;
    bool smoothedSeeded = false;
    double scaledTime = 0.0;
    double unscaledTime = 0.0;
    double real = 0.0;
    double sceneLoadTime = 0.0;
    uint64_t frames = 0;
    bool started = false;
    // Physics
    float frameScale = 1.0f;  // the scale taken in phase 1: the frame's steps go by it
    // Scaled time not yet turned into physics steps; what is left below one step carries over to
    // the next frame.
    double accumulator = 0.0;
    double fixedTime = 0.0;
    // The length the open step was started with, so a setFixedStep call inside the step does not
    // change what frameTime reports there.
    float currentStep = 0.0f;
    int stepsThisFrame = 0;
    bool inStep = false;
};
TimeState timeState;

// Restores the time scale and the step length to their defaults as well as the clocks.
void resetTime() { timeState = TimeState{}; }
ON_ENGINE_RESET(resetTime)
}  // namespace

float frameTime() { return timeState.inStep ? timeState.currentStep : timeState.frameDelta; }
float unscaledFrameTime() { return timeState.unscaledDelta; }
float smoothedFrameTime() { return timeState.smoothed; }
float time() { return static_cast<float>(timeState.inStep ? timeState.fixedTime : timeState.scaledTime); }
float unscaledTime() { return static_cast<float>(timeState.unscaledTime); }
double realTime() { return timeState.real; }
// Measured on the frame clock, inside physics steps too.
float timeSinceSceneLoad() { return static_cast<float>(timeState.scaledTime - timeState.sceneLoadTime); }
uint64_t frameCount() { return timeState.frames; }
bool inPhysicsStep() { return timeState.inStep; }

float timeScale() { return timeState.scale; }
void setTimeScale(float scale) {
    // Written as a negated comparison so that NaN, which fails each comparison, is also replaced
    // by 0.
    if (!(scale >= 0.0f)) {
        detail::errorLine("time scale must not be negative; set to 0");
        scale = 0.0f;
    }
    timeState.scale = scale;
}
float fixedStep() { return timeState.step; }
void setFixedStep(float seconds) { timeState.step = seconds; }

namespace detail {
void timeBeginFrame(double unscaledDelta) {
    if (!timeState.started) {
        // The process's first frame has frame time 0 and time 0.
        timeState.started = true;
        unscaledDelta = 0.0;
    }
    ++timeState.frames;
    // With a real delta of 1 s and a scale of 2, the unscaled delta becomes 1/3 s and the frame
    // delta 2/3 s: clipping comes before scaling. Only the real clock below takes the full second.
    const float clipped = std::min(static_cast<float>(unscaledDelta), maxFrameTime);
    timeState.unscaledDelta = clipped;
    timeState.frameDelta = clipped * timeState.scale;
    timeState.unscaledTime += clipped;
    timeState.real += unscaledDelta;
    timeState.scaledTime += timeState.frameDelta;
    if (timeState.frameDelta > 0.0f) {
        if (!timeState.smoothedSeeded) {
            // Starts from the first non-zero frame, since starting from 0 would make the early
            // values far too small.
            timeState.smoothed = timeState.frameDelta;
            timeState.smoothedSeeded = true;
        } else {
            timeState.smoothed += 0.2f * (timeState.frameDelta - timeState.smoothed);
        }
    } else if (timeState.smoothedSeeded) {
        // A frame with zero delta, as at scale 0, still pulls the average down by a fifth.
        timeState.smoothed += 0.2f * (timeState.frameDelta - timeState.smoothed);
    }
    timeState.stepsThisFrame = 0;
    timeState.frameScale = timeState.scale;
    if (timeState.scale <= 0.0f || timeState.step <= 0.0f) {
        // Drops the leftover time, so a pause does not end with a step owed from before it.
        timeState.accumulator = 0.0;
    } else {
        timeState.accumulator += timeState.frameDelta;
    }
}

// With a step of 0.02 and 0.05 s owed, it returns true twice and then false, leaving about 0.01 s.
bool timeNextStep() {
    // A scale written during the frame applies from the next frame (the steps owed now are
    // taken); a step written applies from the next step.
    const float step = timeState.step;
    if (timeState.frameScale <= 0.0f || step <= 0.0f) {
        timeState.accumulator = 0.0;
        return false;
    }
    if (timeState.accumulator < step) return false;
    if (timeState.stepsThisFrame >= maxPhysicsStepsPerFrame) {
        // Too much time owed: drop the excess so tiny steps stay bounded.
        timeState.accumulator = std::fmod(timeState.accumulator, static_cast<double>(step));
        return false;
    }
    ++timeState.stepsThisFrame;
    timeState.accumulator -= step;
    timeState.currentStep = step;
    // Advanced before the step runs, so code inside the first step already sees one step length as
    // the time.
    timeState.fixedTime += step;
    timeState.inStep = true;
    return true;
}

void timeEndStep() { timeState.inStep = false; }
void timeSceneLoaded() { timeState.sceneLoadTime = timeState.scaledTime; }
void timeReset() { resetTime(); }
}  // namespace detail
}  // namespace engine
