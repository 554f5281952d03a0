// The shipped scenes in a desktop window on a virtual display: each opens without a window error,
// the player scene shows its level and HUD and follows the camera, texts reach the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/display/display.h"
#include "engine/display/testing/captures.h"
#include "engine/display/testing/virtual_display.h"
#include "engine/display/testing/window_events.h"
#include "engine/core/autopilot.h"
#include "engine/platform/device/device_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/case_name.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360;

struct WindowRun {
    int status = -1;
    int errors = 0;
    std::string firstError;
    std::map<std::uint64_t, display::FramePixels> frames;
    std::map<std::string, display::FramePixels> captures;   // screenshots/ of the run, by file name
};

// Runs a scene in a window; `onFrame` may look at the scene while a watched frame is drawn, and
// keeps that frame's pixels by returning true (without it every watched frame is kept).
WindowRun runWindowed(const char* scene, const char* autopilot, int frames, std::vector<std::uint64_t> watch,
                      std::function<bool(std::uint64_t)> onFrame = nullptr) {
    WindowRun out;
    const std::string previousRoot = Content::root();
    Runner::Options o;
    o.window = true;
    o.scene = scene;
    if (autopilot) o.autopilot = autopilot;
    o.frames = frames;
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    o.dataDir = (fs::temp_directory_path() / ("window_scenes_" + std::to_string(::getpid()))).string();
    fs::remove_all(o.dataDir);
    display::watchFrames(std::move(watch), [&](std::uint64_t f, const display::FramePixels& p) {
        if (!onFrame || onFrame(f)) out.frames[f] = p;
    });
    {
        LogCapture log;
        Runner runner(o);
        out.status = runner.run();
        // The window's own error lines (the game's lines are the same as headless).
        const std::vector<std::string> errors = test::textsWith(log, LogLevel::Error, "display:");
        out.errors = static_cast<int>(errors.size());
        if (!errors.empty()) out.firstError = errors.front();
    }
    display::watchFrames({}, nullptr);
    Content::setRoot(previousRoot);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(o.dataDir) / "screenshots", ec))
        test::readCapture(entry.path().string(), out.captures[entry.path().filename().string()]);
    fs::remove_all(o.dataDir);
    return out;
}

int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xff); }
int distance(std::uint32_t a, std::uint32_t b) {
    return std::abs(channel(a, 24) - channel(b, 24)) + std::abs(channel(a, 16) - channel(b, 16)) +
           std::abs(channel(a, 8) - channel(b, 8));
}

struct SceneCase {
    const char* name;
};
class WindowScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(WindowScene, RunsWithoutAWindowError) {
    ENGINE_REQUIRE_DISPLAY();
    const WindowRun run = runWindowed(GetParam().name, nullptr, 120, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, 0) << run.firstError;
}

const SceneCase kScenes[] = {{"CoreDemo"}, {"PhysicsPlayground"}, {"NavPlayground"}, {"AnimAudioDemo"},
                             {"UiDemo"},   {"PlatformDemo"},      {"HudHubTest"},    {"ServicesTest"},
                             {"SequencerTest"}, {"NpcLooksTest"}};
INSTANTIATE_TEST_SUITE_P(Scenes, WindowScene, ::testing::ValuesIn(kScenes), test::caseName<SceneCase>);

// Screen pixels of a UI rect, from the top-left as the frame rows run.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelBox boxOf(const UiRect& r) {
    const auto c = r.worldCorners();
    PixelBox b;
    b.x0 = static_cast<int>(std::min(c[0].x, c[2].x));
    b.x1 = static_cast<int>(std::max(c[0].x, c[2].x));
    b.y0 = kHeight - static_cast<int>(std::max(c[0].y, c[2].y));
    b.y1 = kHeight - static_cast<int>(std::min(c[0].y, c[2].y));
    return b;
}

TEST(WindowPlayerScene, ShowsTheLevelTheHealthBarAndFollowsTheCamera) {
    ENGINE_REQUIRE_DISPLAY();
    PixelBox bar;
    std::uint32_t sky = 0;
    const WindowRun run = runWindowed("PlayerCoreTest", "PlayerCoreTest", 600, {60, 540}, [&](std::uint64_t f) {
        if (f == 60)
            for (const Graphic* g : Graphic::all())
                if (g->object().name() == "HealthBar")
                    if (const UiRect* r = g->object().find<UiRect>()) bar = boxOf(*r);
        return true;
    });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, 0) << run.firstError;
    ASSERT_EQ(run.frames.count(60), 1u);
    ASSERT_EQ(run.frames.count(540), 1u);
    const display::FramePixels& a = run.frames.at(60);
    const display::FramePixels& b = run.frames.at(540);
    sky = a.at(kWidth / 2, 2);
    // The floor and its markers fill most of the lower half.
    int ground = 0;
    for (int y = kHeight / 2; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ground += distance(a.at(x, y), sky) > 40;
    EXPECT_GT(ground, kWidth * kHeight / 2 * 6 / 10);
    // The health bar has its place on screen and is drawn there.
    ASSERT_GT(bar.x1 - bar.x0, 20);
    ASSERT_GT(bar.y1 - bar.y0, 2);
    EXPECT_GE(bar.x0, 0);
    EXPECT_GE(bar.y0, 0);
    int barPixels = 0, total = 0;
    for (int y = bar.y0; y < bar.y1; ++y)
        for (int x = bar.x0; x < bar.x1; ++x, ++total) barPixels += distance(a.at(x, y), sky) > 60;
    EXPECT_GE(barPixels, total / 3);
    // Between the two frames the soldier walked into view and the player died and was reset,
    // his view settling a little lower: a good part of the picture changed (the HUD around it
    // stays the same).
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) changed += distance(a.at(x, y), b.at(x, y)) > 30;
    EXPECT_GT(changed, kWidth * kHeight / 40);
}

TEST(WindowUiScene, TextsReachThePixelsInsideTheirRects) {
    ENGINE_REQUIRE_DISPLAY();
    // The banner slides in and out on the wall clock: on a loaded machine it may show for only a
    // few frames, and which ones is not known ahead. So every frame is watched and the first few
    // with a label wholly on screen are kept, each with the label rects of its own moment. A frame
    // advances the clock by at most a third of a second, so the banner's second on screen spans
    // at least two frames.
    std::vector<std::uint64_t> watched;
    for (std::uint64_t f = 1; f < 120; ++f) watched.push_back(f);
    std::map<std::uint64_t, std::vector<PixelBox>> labels;
    const WindowRun run = runWindowed("UiDemo", nullptr, 120, watched, [&](std::uint64_t f) {
        if (labels.size() >= 4) return false;
        std::vector<PixelBox> boxes;
        bool onScreen = false;
        for (const Graphic* g : Graphic::all())
            if (const Text* t = dynamic_cast<const Text*>(g); t && !t->text.empty() && t->isActiveAndEnabled())
                if (const UiRect* r = t->object().find<UiRect>()) {
                    boxes.push_back(boxOf(*r));
                    const PixelBox& b = boxes.back();
                    onScreen |= b.x0 >= 0 && b.y0 >= 0 && b.x1 <= kWidth && b.y1 <= kHeight && b.x1 > b.x0 && b.y1 > b.y0;
                }
        if (!onScreen) return false;
        labels[f] = std::move(boxes);
        return true;
    });
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(labels.empty());
    int withGlyphs = 0;
    for (const auto& [frame, boxes] : labels) {
        const display::FramePixels& f = run.frames.at(frame);
        for (const PixelBox& l : boxes) {
            // Glyph edges are anti-aliased: a label shows as pixels unlike its neighbours.
            int edges = 0;
            for (int y = std::max(0, l.y0); y < std::min(kHeight, l.y1); ++y)
                for (int x = std::max(1, l.x0); x < std::min(kWidth, l.x1); ++x)
                    edges += distance(f.at(x, y), f.at(x - 1, y)) > 90;
            withGlyphs += edges > 10;
        }
    }
    EXPECT_GE(withGlyphs, 1);
}

// The platform's captures before and after the person resizes the window to a wider shape.
class CaptureSizesPilot : public Autopilot {
public:
    void frameStart() override {
        ++frame_;
        Platform* p = PlatformRuntime::current();
        if (frame_ == 20 && p) p->device().capture("before.png", 1);
        if (frame_ == 25) test::resizeWindow(960, 432);
        if (frame_ == 60 && p) p->device().capture("after.png", 1);
    }

private:
    int frame_ = 0;
};
ENGINE_AUTOPILOT(WindowCaptureSizes, CaptureSizesPilot)

struct MeanColour {
    double r = 0, g = 0, b = 0;
    int n = 0;
    void add(std::uint32_t c) {
        r += channel(c, 24), g += channel(c, 16), b += channel(c, 8);
        ++n;
    }
    double distanceTo(const MeanColour& o) const {
        return std::abs(r / n - o.r / o.n) + std::abs(g / n - o.g / o.n) + std::abs(b / n - o.b / o.n);
    }
};

// A widget of the HUD hub (laid out on 1920 x 1080, centred, scaled by the screen's height) stands
// out from its surroundings exactly where that rule puts it on a `w` x `h` picture.
void expectWidgetAt(const display::FramePixels& f, const char* what, float x, float y, float sizeX, float sizeY) {
    SCOPED_TRACE(std::string(what) + " on " + std::to_string(f.width) + " x " + std::to_string(f.height));
    const float scale = static_cast<float>(f.height) / 1080.0f;
    const float cx = f.width * 0.5f + x * scale, cy = f.height * 0.5f - y * scale;   // rows from the top
    const float hw = sizeX * scale * 0.5f, hh = sizeY * scale * 0.5f;
    MeanColour inside, around;
    for (int py = 0; py < f.height; ++py)
        for (int px = 0; px < f.width; ++px) {
            const float dx = std::abs(px + 0.5f - cx), dy = std::abs(py + 0.5f - cy);
            if (dx < hw * 0.7f && dy < hh * 0.7f) inside.add(f.at(px, py));
            else if ((dx > hw + 3 && dx < hw + 8 && dy < hh) || (dy > hh + 3 && dy < hh + 8 && dx < hw))
                around.add(f.at(px, py));
        }
    ASSERT_GT(inside.n, 4);
    ASSERT_GT(around.n, 4);
    EXPECT_GT(inside.distanceTo(around), 60.0);
}

TEST(WindowCaptures, KeepTheHudAnchoredAsItsScalerSaysAtTwoWindowSizes) {
    ENGINE_REQUIRE_DISPLAY();
    const WindowRun run = runWindowed("HudHubTest", "WindowCaptureSizes", 70, {});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, 0) << run.firstError;
    ASSERT_EQ(run.captures.count("before.png"), 1u);
    ASSERT_EQ(run.captures.count("after.png"), 1u);
    const display::FramePixels& before = run.captures.at("before.png");
    const display::FramePixels& after = run.captures.at("after.png");
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(before.height, kHeight);
    ASSERT_EQ(after.width, 960);
    ASSERT_EQ(after.height, 432);
    for (const display::FramePixels* f : {&before, &after}) {
        expectWidgetAt(*f, "fire button", 760.0f, -380.0f, 220.0f, 220.0f);
        expectWidgetAt(*f, "health bar", -700.0f, 480.0f, 400.0f, 30.0f);
    }
}

}  // namespace
