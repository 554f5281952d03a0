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
    double accumulator = 0.0;
    double fixedTime = 0.0;
    float currentStep = 0.0f;
    int stepsThisFrame = 0;
    bool inStep = false;
};
TimeState g;

void resetTime() { g = TimeState{}; }
ON_ENGINE_RESET(resetTime)
}  // namespace

float frameTime() { return g.inStep ? g.currentStep : g.frameDelta; }
float unscaledFrameTime() { return g.unscaledDelta; }
float smoothedFrameTime() { return g.smoothed; }
float time() { return static_cast<float>(g.inStep ? g.fixedTime : g.scaledTime); }
float unscaledTime() { return static_cast<float>(g.unscaledTime); }
double realTime() { return g.real; }
float timeSinceSceneLoad() { return static_cast<float>(g.scaledTime - g.sceneLoadTime); }
uint64_t frameCount() { return g.frames; }
bool inPhysicsStep() { return g.inStep; }

float timeScale() { return g.scale; }
void setTimeScale(float scale) {
    if (!(scale >= 0.0f)) {
        detail::errorLine("time scale must not be negative; set to 0");
        scale = 0.0f;
    }
    g.scale = scale;
}
float fixedStep() { return g.step; }
void setFixedStep(float seconds) { g.step = seconds; }

namespace detail {
void timeBeginFrame(double unscaledDelta) {
    if (!g.started) {
        // The process's first frame has frame time 0 and time 0.
        g.started = true;
        unscaledDelta = 0.0;
    }
    ++g.frames;
    const float clipped = std::min(static_cast<float>(unscaledDelta), maxFrameTime);
    g.unscaledDelta = clipped;
    g.frameDelta = clipped * g.scale;
    g.unscaledTime += clipped;
    g.real += unscaledDelta;
    g.scaledTime += g.frameDelta;
    if (g.frameDelta > 0.0f) {
        if (!g.smoothedSeeded) {
            g.smoothed = g.frameDelta;
            g.smoothedSeeded = true;
        } else {
            g.smoothed += 0.2f * (g.frameDelta - g.smoothed);
        }
    } else if (g.smoothedSeeded) {
        g.smoothed += 0.2f * (g.frameDelta - g.smoothed);
    }
    g.stepsThisFrame = 0;
    g.frameScale = g.scale;
    if (g.scale <= 0.0f || g.step <= 0.0f) {
        g.accumulator = 0.0;
    } else {
        g.accumulator += g.frameDelta;
    }
}

bool timeNextStep() {
    // A scale written during the frame applies from the next frame (the steps owed now are
    // taken); a step written applies from the next step.
    const float step = g.step;
    if (g.frameScale <= 0.0f || step <= 0.0f) {
        g.accumulator = 0.0;
        return false;
    }
    if (g.accumulator < step) return false;
    if (g.stepsThisFrame >= maxPhysicsStepsPerFrame) {
        // Too much time owed: drop the excess so tiny steps stay bounded.
        g.accumulator = std::fmod(g.accumulator, static_cast<double>(step));
        return false;
    }
    ++g.stepsThisFrame;
    g.accumulator -= step;
    g.currentStep = step;
    g.fixedTime += step;
    g.inStep = true;
    return true;
}

void timeEndStep() { g.inStep = false; }
void timeSceneLoaded() { g.sceneLoadTime = g.scaledTime; }
void timeReset() { resetTime(); }
}  // namespace detail
}  // namespace engine
