#pragma once
// The desktop window (engine/display): an SDL2 window with an OpenGL 3.3 core context that draws
// the presentation state each frame (cameras, renderers, lights, fog, terrain, particles, lines
// and trails, colour filters, canvases, texts and the immediate-mode GUI). The runner opens it
// with --window; headless runs never touch it. This header carries no SDL or GL type.
//
// Developer key: F3 shows a frame-time readout (frame time, draw calls, triangles).
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::display {

// What the last drawn frame cost.
struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int renderers = 0;       // mesh renderers drawn (after culling)
    double cpuMs = 0.0;      // time spent drawing on this side (GL calls issued)
    double frameMs = 0.0;    // wall time from one frame's start to the next
};
const FrameStats& lastFrameStats();

bool readoutVisible();
void setReadoutVisible(bool visible);

// The window's sound device: open or not (no device: the run is silent), what it has played.
struct AudioStats {
    bool open = false;
    int rate = 0;
    std::uint64_t framesPlayed = 0;
    int voices = 0;      // voices mixed into the last buffer
    float peak = 0.0f;   // the loudest sample mixed so far (0..1)
};
AudioStats audioStats();

// Pixels of a drawn frame, RGBA, rows from the top.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Convenience reads, (x, y) from the top-left.
    std::uint32_t at(int x, int y) const;
};

// Test support: `sink` receives the drawn frame of each frame number in `frames` (frameCount()
// at drawing), read back before it is shown. Cleared when the window closes.
void watchFrames(std::vector<std::uint64_t> frames, std::function<void(std::uint64_t, const FramePixels&)> sink);

}  // namespace engine::display
