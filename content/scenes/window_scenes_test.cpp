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
#include "engine/display/testing/virtual_display.h"
#include "engine/testing/case_name.h"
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
};

// Runs a scene in a window; `onFrame` may look at the scene while a watched frame is drawn.
WindowRun runWindowed(const char* scene, const char* autopilot, int frames, std::vector<std::uint64_t> watch,
                      std::function<void(std::uint64_t)> onFrame = nullptr) {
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
        out.frames[f] = p;
        if (onFrame) onFrame(f);
    });
    {
        LogCapture log;
        Runner runner(o);
        out.status = runner.run();
        // The window's own error lines (the game's lines are the same as headless).
        for (const LogLine& l : log.lines())
            if (l.level == LogLevel::Error && l.text.find("display:") != std::string::npos && out.errors++ == 0)
                out.firstError = l.text;
    }
    display::watchFrames({}, nullptr);
    Content::setRoot(previousRoot);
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
                             {"SequencerTest"}};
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
        if (f != 60) return;
        for (const Graphic* g : Graphic::all())
            if (g->object().name() == "HealthBar")
                if (const UiRect* r = g->object().find<UiRect>()) bar = boxOf(*r);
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
    // Between the two frames the player turned and moved: much of the picture changed.
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) changed += distance(a.at(x, y), b.at(x, y)) > 30;
    EXPECT_GT(changed, kWidth * kHeight / 20);
}

TEST(WindowUiScene, TextsReachThePixelsInsideTheirRects) {
    ENGINE_REQUIRE_DISPLAY();
    // The banner slides in and out on the wall clock, so several frames are looked at, each with
    // the label rects of its own moment.
    std::vector<std::uint64_t> watched;
    for (std::uint64_t f = 20; f < 120; f += 10) watched.push_back(f);
    std::map<std::uint64_t, std::vector<PixelBox>> labels;
    const WindowRun run = runWindowed("UiDemo", nullptr, 120, watched, [&](std::uint64_t f) {
        for (const Graphic* g : Graphic::all())
            if (const Text* t = dynamic_cast<const Text*>(g); t && !t->text.empty() && t->isActiveAndEnabled())
                if (const UiRect* r = t->object().find<UiRect>()) labels[f].push_back(boxOf(*r));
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

}  // namespace
