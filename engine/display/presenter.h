#pragma once
// Draws one frame of the presentation state into the current GL context: the 3D pass of every
// camera, the colour filters, the 2D pass of the canvases and the immediate-mode GUI, the F3
// readout. Owned by the desktop window; the render stage calls it.
#include <cstdint>
#include <memory>
#include <string>

namespace engine::display {

class Presenter {
public:
    Presenter();
    ~Presenter();
    // Builds shaders and buffers; false with `error` when the context cannot.
    bool init(std::string& error);
    // Draws the frame at the drawable size; returns false when nothing could be drawn.
    void drawFrame(int width, int height);
    // A screen capture asked for during the frame: written after the next drawFrame.
    void requestCapture(const std::string& path, int supersize);
    void shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::display
