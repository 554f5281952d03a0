// The first-person walker's own work per frame: its frame work and one physics step, walking and
// sprinting on the movement course among 40 character bodies. Budget: 20 µs.
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/input/input.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

namespace {

void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::frame(1.0 / 60.0);
}

void BM_WalkerFrameAndStep(benchmark::State& state) {
    engine::Engine::reset();
    engine::Content::setRoot(SHOOTER_SOURCE_DIR "/content");
    engine::Log::setConsole(engine::LogConsole::None);
    engine::Scenes::load("MovementTestCrowd");
    runFrames(60);
    // Forward, then a double tap of the sprint button.
    engine::InputSource& keys = engine::Input::source();
    keys.keyDown(engine::Key::W);
    runFrames(20);
    keys.keyDown(engine::Key::LeftShift);
    runFrames(3);
    keys.keyUp(engine::Key::LeftShift);
    runFrames(3);
    keys.keyDown(engine::Key::LeftShift);
    runFrames(30);
    FPSRigidBodyWalker* walker = FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
    if (!walker || !walker->canRun) {
        state.SkipWithError("the walker is not sprinting");
    } else {
        engine::Component& work = *walker;  // the hooks, as the frame loop calls them
        for (auto _ : state) {
            work.onFrame();
            work.onPhysicsStep();
        }
    }
    engine::Engine::reset();
    engine::Log::resetForTests();
}
BENCHMARK(BM_WalkerFrameAndStep)->Unit(benchmark::kMicrosecond);

}  // namespace
