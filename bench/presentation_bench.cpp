// Presentation benchmarks: tweens, UI hit tests and layout, particles and projections.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_sim.h"
#include "engine/render/projection.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {

// Times the per-frame work behind the UI, tweens, particles and projection, one function per cost.
// Each builds its scene or data first and then repeats only the measured work in the loop over
// state, handing a result to DoNotOptimize so the compiler cannot drop it. The hit-test and GUI
// benchmarks use the engine's shared scene, so they reset the engine on entry and again on exit,
// and the objects of one cannot slow the other. The tween, layout, particle and projection
// benchmarks work on local data.
void TweenUpdate2000(benchmark::State& state) {
    Tweens tweens;
    std::vector<float> values(2000, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The callbacks keep this raw pointer, so values must not be resized once the first tween
        // is made.
        float* v = &values[i];
        // Endless back-and-forth loops keep all 2000 tweens busy however many iterations the
        // library chooses; finished tweens would make later iterations too cheap.
        tweens.to([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 2.0f).setEase(Ease::OutQuad)
            .setLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        tweens.update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(TweenUpdate2000)->Unit(benchmark::kMillisecond);

void HitTest100Over1000Graphics(benchmark::State& state) {
    Engine::reset();
    Ref<SceneObject> canvas = SceneObject::create("Hud");
    canvas->add<UiRect>();
    canvas->add<Canvas>();
    canvas->add<PointerReceiver>();
    for (int i = 0; i < 1000; ++i) {
        Ref<SceneObject> o = SceneObject::create("E" + std::to_string(i), *canvas);
        UiRect& r = o->add<UiRect>();
        r.lo = r.hi = r.pivot = {0, 0};
        // Lays out 40 columns by 25 rows with a gap of 3 between the 55 by 40 elements: element 41
        // is column 1, row 1, at (58, 43).
        r.pos = {static_cast<float>((i % 40) * 58), static_cast<float>((i / 40) * 43)};
        r.grow = {55, 40};
        o->add<Image>();
    }
    // One frame runs before timing, so the first-frame work of the new objects is not counted.
    Engine::frame(1.0 / 60.0);
    for (auto _ : state) {
        // The 100 points run along a diagonal from (13, 7) to (2290, 997), so they meet elements
        // from the first rows to the last.
        int hits = 0;
        for (int i = 0; i < 100; ++i)
            hits += uiHitTest({static_cast<float>(13 + i * 23), static_cast<float>(7 + i * 10)}) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    Engine::reset();
}
BENCHMARK(HitTest100Over1000Graphics)->Unit(benchmark::kMillisecond);

void Layout500Rects(benchmark::State& state) {
    std::vector<RectLayout> rects(500);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        rects[i].lo = {0.1f, 0.2f};
        rects[i].hi = {0.9f, 0.8f};
        rects[i].pos = {static_cast<float>(i), 3.0f};
        rects[i].grow = {-8.0f, -8.0f};
    }
    for (auto _ : state) {
        Rect parent(-960, -540, 1920, 1080);
        for (const RectLayout& l : rects) {
            const RectSolution s = solveRect(l, parent);
            // The next parent is made from this solution, so the 500 solves form a chain and none
            // can be skipped or hoisted out of the loop. The added 1000 and 600 keep the
            // rectangles from dwindling along it.
            parent = Rect(s.rect.x * 0.999f, s.rect.y * 0.999f, s.rect.width + 1000.0f, s.rect.height + 600.0f);
        }
        benchmark::DoNotOptimize(parent);
    }
}
BENCHMARK(Layout500Rects);

void ParticleUpdate5000(benchmark::State& state) {
    ParticleSettings s;
    s.rateOverTime = 0.0f;
    s.maxParticles = 5000;
    // With no emission over time and a lifetime of 1e9 seconds, the 5000 particles emitted once
    // neither grow in number nor run out, so each update does the same work.
    s.startLifetime = constant(1e9f);
    s.gravityModifier = 1.0f;
    ParticleSim sim(s, 1);
    sim.emit(5000);
    for (auto _ : state) {
        sim.update(1.0f / 60.0f, Vector3::zero(), Quaternion::identity(), Vector3(0, -9.81f, 0));
        benchmark::DoNotOptimize(sim.particleCount());
    }
}
BENCHMARK(ParticleUpdate5000);

// A developer overlay in a scene of 5,000 objects: a press and a release reach its GUI calls.
class BenchOverlay : public Component {
    ENGINE_COMPONENT(BenchOverlay, Component)
public:
    int presses = 0;
protected:
    void onGui() override { presses += Gui::button(Rect(0, 0, 100, 100), "Reset") ? 1 : 0; }
};

void GuiEventsAmong5000Objects(benchmark::State& state) {
    Engine::reset();
    // 50 roots with 99 children each make the 5000 objects; the overlay comes on top of them.
    for (int r = 0; r < 50; ++r) {
        Ref<SceneObject> root = SceneObject::create("Root" + std::to_string(r));
        for (int i = 0; i < 99; ++i) SceneObject::create("Prop" + std::to_string(i), *root);
    }
    BenchOverlay& overlay = SceneObject::create("Overlay")->add<BenchOverlay>();
    Engine::frame(1.0 / 60.0);
    for (auto _ : state) {
        gui::pointerEvent(true, {10, 1070});
        gui::pointerEvent(false, {10, 1070});
    }
    // Read before the reset, while the overlay is still in the scene.
    benchmark::DoNotOptimize(overlay.presses);
    Engine::reset();
}
BENCHMARK(GuiEventsAmong5000Objects)->Unit(benchmark::kMicrosecond);

void Project10000(benchmark::State& state) {
    Projection p;
    p.position = {1, 2, -10};
    p.rotation = Quaternion::fromEuler(10, 20, 0);
    std::vector<Vector3> points(10000);
    // Points form a grid of 100 columns, x from -50 to 49 and y from 0 to 9.9, on the plane z =
    // 20; point 250 is (0, 0.2, 20).
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<float>(i % 100) - 50.0f, static_cast<float>(i / 100) * 0.1f, 20.0f};
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vector3& w : points) sum += p.worldToScreen(w).x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Project10000);

}  // namespace
