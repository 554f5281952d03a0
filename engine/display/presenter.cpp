/*
 * Runs a frame through the scene pass and then the UI pass, times it, and hands finished pixels to
 * a frame watcher or to PNG files. Statistics, the readout switch and the watcher sit in one
 * process-wide Shared object that the free functions and drawFrame() both use. GL objects belong
 * to the Presenter's Impl, so init(), drawFrame() and shutdown() need the GL context current.
 * Pixels are read from the back buffer, which means inside drawFrame(), before the window swaps.
 */
#include "engine/display/presenter.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/time.h"
#include "engine/display/display.h"
#include "engine/display/passes.h"

namespace engine::display {
namespace {

struct Shared {
    FrameStats stats;
    bool readout = false;
    std::vector<std::uint64_t> watched;
    std::function<void(std::uint64_t, const FramePixels&)> sink;
};
Shared& shared() {
    static Shared s;
    return s;
}

void readFrame(int width, int height, FramePixels& out) {
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> raw(out.rgba.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first, so rows are flipped: with height 3, output row 0 comes from
    // raw row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row, &out.rgba[static_cast<std::size_t>(y) * row]);
}

// Enlarges by repeating pixels: at scale 2, output columns 0 and 1 both copy source column 0, and
// each source row is written twice.
bool writePng(const std::string& path, const FramePixels& f, int scale) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int w = f.width * scale, h = f.height * scale;
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 4);
    bool ok = png && info;
    // libpng reports errors by jumping back here with a non-zero value. `row` is created before
    // this point, so the jump skips no destructor.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = &f.rgba[static_cast<std::size_t>(y / scale) * f.width * 4];
            for (int x = 0; x < w; ++x) std::copy_n(src + (x / scale) * 4, 4, &row[static_cast<std::size_t>(x) * 4]);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose comes first in the expression so the file is closed even after an error; a failed
    // final flush counts as failure too, and the partial file is removed.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

// Clears the statistics alone; the readout switch and the watcher stay.
void resetShared() {
    shared().stats = FrameStats{};
}
ON_ENGINE_RESET(resetShared)

}  // namespace

// Packs as 0xRRGGBBAA: 255, 128, 0, 255 gives 0xFF8000FF. Outside the frame the result is 0, the
// same as transparent black.
std::uint32_t FramePixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

const FrameStats& lastFrameStats() { return shared().stats; }
bool readoutVisible() { return shared().readout; }
void setReadoutVisible(bool visible) { shared().readout = visible; }

// Replaces the previous watcher; there is one list and one sink at a time.
void watchFrames(std::vector<std::uint64_t> frames, std::function<void(std::uint64_t, const FramePixels&)> sink) {
    shared().watched = std::move(frames);
    shared().sink = std::move(sink);
}

struct Presenter::Impl {
    ScenePass scene;
    UiPass ui;
    TargetCache targets;
    TextureCache textures;
    PassStats pass;
    std::string readout;
    struct Capture {
        std::string path;
        int scale = 1;
    };
    std::vector<Capture> captures;
    FramePixels pixels;
    std::chrono::steady_clock::time_point lastStart = std::chrono::steady_clock::now();
    bool started = false;
    char line[160] = {};
};

Presenter::Presenter() : impl_(std::make_unique<Impl>()) {}
Presenter::~Presenter() = default;

bool Presenter::init(std::string& error) {
    if (!impl_->scene.init(error)) return false;
    if (!impl_->ui.init(error)) return false;
    // Room for the longest line, so showing the readout does not allocate during a frame.
    impl_->readout.reserve(sizeof(impl_->line));
    return true;
}

void Presenter::drawFrame(int width, int height) {
    Impl& s = *impl_;
    const auto start = std::chrono::steady_clock::now();
    FrameStats& stats = shared().stats;
    // Measured from start to start, so it includes the time spent between two draws. The first
    // frame has no predecessor and leaves the value alone.
    if (s.started) stats.frameMs = std::chrono::duration<double, std::milli>(start - s.lastStart).count();
    s.started = true;
    s.lastStart = start;
    s.pass.clear();
    s.readout.clear();
    if (shared().readout) {
        // Draw time, draw calls and triangles are still the previous frame's here; they are
        // replaced after the passes.
        std::snprintf(s.line, sizeof(s.line), "frame %.2f ms (%.0f fps)  draw %.2f ms  draw calls %d  triangles %d",
                      stats.frameMs, stats.frameMs > 0.0 ? 1000.0 / stats.frameMs : 0.0, stats.cpuMs, stats.drawCalls,
                      stats.triangles);
        s.readout.assign(s.line);
    }
    s.scene.draw(width, height, s.targets, s.textures, s.pass);
    s.ui.draw(width, height, s.targets, s.textures, s.pass, s.readout);
    s.targets.endFrame(frameCount());
    stats.drawCalls = s.pass.drawCalls;
    stats.triangles = s.pass.triangles;
    stats.renderers = s.pass.renderers;
    // Taken before any readback, so watching and capturing do not inflate the draw time.
    stats.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    Shared& sh = shared();
    const std::uint64_t frame = frameCount();
    if (sh.sink && std::find(sh.watched.begin(), sh.watched.end(), frame) != sh.watched.end()) {
        readFrame(width, height, s.pixels);
        // The sink gets a reference to a reused buffer and must copy what it wants to keep.
        sh.sink(frame, s.pixels);
    }
    if (!s.captures.empty()) {
        readFrame(width, height, s.pixels);
        for (const Impl::Capture& c : s.captures) {
            std::error_code ec;
            // With `ec` a failure does not throw; it shows up when the file cannot be opened.
            std::filesystem::create_directories(std::filesystem::path(c.path).parent_path(), ec);
            if (writePng(c.path, s.pixels, c.scale))
                logInfo("display: captured " + std::filesystem::path(c.path).filename().string() + " " +
                        std::to_string(width * c.scale) + " x " + std::to_string(height * c.scale));
            else
                logError("display: cannot write capture " + c.path);
        }
        // Emptied after failures as well, so a capture is not retried.
        s.captures.clear();
    }
}

void Presenter::requestCapture(const std::string& path, int supersize) {
    // The factor is held to 1..8: 0 becomes 1 and 20 becomes 8.
    impl_->captures.push_back({path, std::clamp(supersize, 1, 8)});
}

void Presenter::shutdown() {
    impl_->scene.destroy();
    impl_->ui.destroy();
    impl_->targets.destroy();
    impl_->textures.destroy();
    shared().watched.clear();
    shared().sink = nullptr;
}

}  // namespace engine::display
