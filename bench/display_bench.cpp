// The desktop window's frame cost on a virtual display (Xvfb with Mesa's software rasteriser): a
// scene of 200 lit renderers under 4 point lights with the full first-person HUD on top, drawn at
// 1280 x 720. Reported per frame: the wall time from one frame to the next (everything: the
// engine frame, drawing, the rasteriser finishing at the swap), the time spent issuing the draw,
// and the F3 readout's draw calls and triangles.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/display/display.h"
#include "engine/display/testing/virtual_display.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

using namespace engine;

namespace {

// The first 20 frames run untimed, so whatever first-time work they do stays out of the averages.
constexpr int kWarmFrames = 20;
constexpr int kTimedFrames = 60;

// Builds 200 renderers, 199 props and a floor. The runner finds the scene by its name, so the name
// must match the scene option set in the benchmark.
ENGINE_SCENE(DisplayBenchScene) {
    // With no frame rate cap and no vsync, the wall time measures work and not waiting for a
    // refresh.
    Screen::setFrameRateTarget(-1);
    Screen::setVsyncInterval(0);
    Ref<SceneObject> cam = SceneObject::create("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 6, -16});
    cam->transform().lookAt(Vector3{0, 0, 6});
    cam->add<Camera>();
    Ref<SceneObject> sun = SceneObject::create("Sun");
    sun->transform().setEuler({50, 30, 0});
    sun->add<Light>().kind = LightType::Directional;
    for (int i = 0; i < 4; ++i) {
        Ref<SceneObject> lamp = SceneObject::create("Lamp");
        lamp->transform().setPosition({-9.0f + 6.0f * i, 2, 6});
        lamp->add<Light>().range = 8.0f;
    }
    const char* meshes[] = {"Box", "Sphere", "Capsule", "Cylinder"};
    std::vector<std::shared_ptr<Material>> materials;
    for (int m = 0; m < 8; ++m) {
        auto mat = Material::create("Bench" + std::to_string(m));
        mat->setColor({0.3f + 0.08f * m, 0.5f, 0.8f - 0.07f * m, 1});
        materials.push_back(mat);
    }
    // Props stand in rows of 20: number 45 is column 5 of row 2, so x is 5 * 1.2 - 12 = -6 and z
    // is 3.2. Because 4 divides 8, each material always meets the same mesh, which gives eight
    // mesh and material pairs.
    for (int i = 0; i < 199; ++i) {
        Ref<SceneObject> o = SceneObject::create("Prop");
        o->transform().setPosition({static_cast<float>(i % 20) * 1.2f - 12.0f, 0.5f, static_cast<float>(i / 20) * 1.6f});
        o->transform().setLocalScale({0.8f, 0.8f, 0.8f});
        auto& r = o->add<MeshRenderer>();
        r.setMesh(meshes[i % 4]);
        r.setMaterial(materials[static_cast<std::size_t>(i % 8)]);
    }
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.05f, 6});
    floor->transform().setLocalScale({40, 0.1f, 30});
    auto& fr = floor->add<MeshRenderer>();
    fr.setMesh("Box");
    fr.setMaterial(materials[0]);
    create("PlayerCoreHud");
}

// Filled by the pilot during a run and read by the benchmark after it. The seconds and drawMs
// fields are totals over the timed frames, not averages.
struct Timing {
    std::chrono::steady_clock::time_point start;
    double seconds = 0.0;
    double drawMs = 0.0;
    int frame = 0;
};
// Global because the runner picks the pilot by its registered name, so the benchmark holds no
// pilot object to read results from.
Timing g_timing;

class BenchPilot : public Autopilot {
public:
    void frameStart() override {
        ++g_timing.frame;
        // Frame counting starts at 1. The clock starts as frame 20 begins and stops as frame 80
        // begins, which spans 60 whole intervals.
        if (g_timing.frame == kWarmFrames) g_timing.start = std::chrono::steady_clock::now();
        // At a frame's start the last stats belong to a frame already drawn, so summing begins one
        // frame after the clock: frames 21 to 80 give 60 samples.
        if (g_timing.frame > kWarmFrames) g_timing.drawMs += display::lastFrameStats().cpuMs;
        if (g_timing.frame == kWarmFrames + kTimedFrames)
            g_timing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_timing.start).count();
    }
};
ENGINE_AUTOPILOT(DisplayBenchPilot, BenchPilot)

void WindowFrame200RenderersAndHud(benchmark::State& state) {
    std::string why;
    if (!test::ensureVirtualDisplay(why)) {
        state.SkipWithError(("no virtual display: " + why).c_str());
        return;
    }
    display::setReadoutVisible(true);
    display::FrameStats stats;
    for (auto _ : state) {
        // The frame count must return to 0 for each run, or the pilot's equality tests would not
        // match again.
        g_timing = Timing{};
        Runner::Options o;
        o.window = true;
        o.scene = "DisplayBenchScene";
        o.autopilot = "DisplayBenchPilot";
        // 81 frames, one beyond the frame whose start stops the clock.
        o.frames = kWarmFrames + kTimedFrames + 1;
        o.screenWidth = 1280;
        o.screenHeight = 720;
        o.log = false;
        // The process id keeps benchmark processes running side by side out of each other's data
        // folder.
        o.dataDir = "/tmp/display_bench_data_" + std::to_string(::getpid());
        Runner runner(o);
        if (runner.run() == 2) {
            state.SkipWithError("the run did not start (no window, or its data folder in use)");
            break;
        }
        stats = display::lastFrameStats();
        std::error_code ec;
        std::filesystem::remove_all(o.dataDir, ec);
        // One iteration is a whole run, but the time reported for it is the average of a single
        // timed frame.
        state.SetIterationTime(g_timing.seconds / kTimedFrames);
        state.counters["draw_ms"] = g_timing.drawMs / kTimedFrames;
    }
    display::setReadoutVisible(false);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["renderers"] = stats.renderers;
}
// The count is fixed because the library would otherwise see only milliseconds per iteration and
// repeat the whole run many times.
BENCHMARK(WindowFrame200RenderersAndHud)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
