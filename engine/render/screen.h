#pragma once
// Screen, device and quality state. Headless draws nothing, but the game reads and writes these
// as logic (safe areas, resolution scaling, frame pacing, memory-based quality choices).
#include <string>
#include <vector>

#include "engine/math/rect.h"

namespace engine {

// Pixels, origin bottom-left, y up.
class Screen {
public:
    static constexpr int defaultWidth = 2340;
    static constexpr int defaultHeight = 1080;
    static constexpr int sleepNever = -1;
    static constexpr int sleepSystem = -2;

    static int width();
    static int height();
    static float dpi();
    static bool fullscreen();

    // Requests a new render size, applied at the end of the frame.
    static void resize(int width, int height, bool fullscreen);
    // The size the run starts with (the runner's --screen); takes effect at once.
    static void setStartSize(int width, int height);
    static void setDpi(float dpi);

    // The area clear of notches and rounded corners; the full screen unless set.
    static Rect safeArea();
    static void setSafeArea(const Rect& area);
    static void clearSafeArea();

    // The display's own mode, independent of the render size.
    static int nativeWidth();
    static int nativeHeight();
    static void setNativeResolution(int width, int height);

    // Frame pacing, stored for the window (headless frames stay at 60 Hz). -1 = platform default.
    static int frameRateTarget();
    static void setFrameRateTarget(int fps);
    static int vsyncInterval();
    static void setVsyncInterval(int interval);
    static int sleepAfter();
    static void setSleepAfter(int seconds);

    // Applies a pending resize (the render stage calls it at frame end).
    static void applyPending();
};

class Device {
public:
    static int systemMemoryMB();
    static void setSystemMemoryMB(int mb);
    static const std::string& model();
    static void setModel(const std::string& model);
};

// One quality level from content/quality.json.
struct QualityLevel {
    std::string name;
    float shadowDistance = 50.0f;
    float lodBias = 1.0f;
    int antiAliasing = 0;
    int textureLevel = 0;   // 0 = full size, 1 = half, ...
};

class Quality {
public:
    // Out-of-range indices clamp, with a warning.
    static void setLevel(int index, bool applyExpensive = true);
    static int level();
    static std::vector<std::string> names();
    static const QualityLevel& current();
    // Reads content/quality.json (otherwise read on first use); false keeps built-in levels.
    static bool load();
    static void setLevels(std::vector<QualityLevel> levels);
};

}  // namespace engine
