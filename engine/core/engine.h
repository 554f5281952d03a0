#pragma once
// The frame loop. One call of Engine::frame runs every phase in order (engine/README.md); the
// runner and the test world drive it with their clocks.
#include <cstdint>

namespace engine {

class Autopilot;

// Source of the unscaled seconds each frame lasts.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual double nextFrameSeconds() = 0;
};

// Headless: every frame lasts exactly 1/60 s (the very first frame's time is 0 anyway).
class HeadlessClock : public FrameClock {
public:
    double nextFrameSeconds() override { return 1.0 / 60.0; }
};

class Engine {
public:
    // Tears down whatever runs and resets every engine and game global (ON_ENGINE_RESET).
    static void reset();
    // Runs one frame of `unscaledSeconds`.
    static void frame(double unscaledSeconds);
    // Runs the quit sequence now if it has not run: quit calls, unload all, prefs save, flush.
    static void quitNow();
    // True once the quit sequence has run.
    static bool hasQuit();
    static void setAutopilot(Autopilot* autopilot);
};

}  // namespace engine
