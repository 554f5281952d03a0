// The frame loop: every phase in its fixed order.
#include "engine/core/engine.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/builder_registry.h"
#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/data/content.h"
#include "engine/data/prefs.h"

namespace engine {
namespace detail {
std::vector<System*>& systems();
}
using detail::core;

namespace {
// State kept between frames. The two vectors at the end are scratch space: they are refilled
// before each use and live here so their memory is reused.
struct LoopState {
    std::vector<int> pauseQueue;  // 1 paused, 0 resumed
    bool paused = false;
    bool quitRequested = false;
    bool quit = false;
    // Not owned: the caller keeps it alive until it is replaced or a reset clears the pointer.
    Autopilot* autopilot = nullptr;
    std::vector<System*> renderOrder;
    std::vector<SceneObject*> scratch;
};
LoopState g;

// Clears the quit flag too, so frames run again after a reset. It also drops the autopilot, so one
// set before Engine::reset has to be set again.
void resetLoop() {
    g.pauseQueue.clear();
    g.paused = false;
    g.quitRequested = false;
    g.quit = false;
    g.autopilot = nullptr;
}
ON_ENGINE_RESET(resetLoop)

void resetCore() {
    detail::Core& k = core();
    k.frameCalls.clear();
    k.lateCalls.clear();
    k.physicsCalls.clear();
    k.guiCalls.clear();
    k.startQueue.clear();
    k.startBatch.clear();
    k.destroyObjects.clear();
    k.destroyComponents.clear();
    k.timedDestroys.clear();
    k.buildingScene = nullptr;
}
ON_ENGINE_RESET(resetCore)

// Delivers a hook to every component that overrides it on an active object.
template <class Fn>
void broadcast(Hook hook, const char* kind, Fn&& fn) {
    g.scratch.clear();
    allObjects(g.scratch);
    for (SceneObject* o : g.scratch) {
        if (!o->activeInHierarchy()) continue;
        // The count is read again on each pass because a hook may change the object's component
        // list while the loop runs.
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->componentAt(i);
            // Marked components stay in place until the destroy pass, so they are filtered out
            // here. An exception from one hook becomes an engine error and the remaining
            // components still get their call.
            if (c.hasHook(hook) && !c.isDestroyMarked()) guardedCall(c, kind, [&] { fn(c); });
        }
    }
}

template <class Fn>
void eachSystem(Fn&& fn) {
    auto& list = detail::systems();
    for (size_t i = 0; i < list.size(); ++i) fn(*list[i]);
}
}  // namespace

// Only queues the change; isPaused keeps its old answer until the pause phase of a frame takes the
// entry.
void App::setPaused(bool paused) { g.pauseQueue.push_back(paused ? 1 : 0); }
bool App::isPaused() { return g.paused; }
// Only raises a flag: the current frame runs through its remaining phases, and the quit sequence
// starts at its end.
void App::quit() { g.quitRequested = true; }
bool App::quitRequested() { return g.quitRequested; }

void Engine::setAutopilot(Autopilot* autopilot) { g.autopilot = autopilot; }
bool Engine::hasQuit() { return g.quit; }

void Engine::reset() {
    // Objects go first, while the systems and globals they may use in teardown still hold their
    // state.
    detail::destroyEverything();
    detail::destroyPass();
    eachSystem([](System& s) { s.reset(); });
    // Also zeroes the engine error count, so errors reported by the steps below belong to the new
    // run.
    runResets();
    Log::resetForTests();
    Prefs::resetForTests();
    Random::resetForTests();
    MainThread::resetForTests();
    WorkerPool::resetForTests();
    Content::reset();
    // Missing named content counts as an engine error.
    Content::setEngineErrorHandler([](std::string_view text) { reportEngineError(text); });
    // Names registered twice (most registrations ran before any engine start).
    detail::reportRegistrationConflicts();
}

void Engine::quitNow() {
    if (g.quit) return;
    // Set before the hooks run, so a hook that calls quitNow again returns at once.
    g.quit = true;
    broadcast(Hook::AppQuit, "onAppQuit", [](Component& c) { c.onAppQuit(); });
    detail::destroyEverything();
    detail::destroyPass();
    // Saved after the hooks and the teardown, so preferences they change are included.
    Prefs::saveAtQuit();  // a failure is an engine error of its own
    Log::flush();
}

void Engine::frame(double unscaledSeconds) {
    if (g.quit) return;
    detail::Core& k = core();
    // 1 clocks
    detail::timeBeginFrame(unscaledSeconds);
    // Follows the clock update, so log lines carry the new frame's number and time.
    Log::setFrameInfo(frameCount(), realTime());
    // 2 SDK hand-over, then the main-thread queue
    eachSystem([](System& s) { s.platformStep(); });
    MainThread::drain();
    // 3 app pause and resume
    if (!g.pauseQueue.empty()) {
        std::vector<int> queue;
        // The swap leaves the member queue empty: a setPaused call made inside a hook waits for
        // the next frame and cannot disturb this loop. Two calls, true then false, give the queue
        // {1, 0}, hence two broadcasts, and isPaused ends as false.
        queue.swap(g.pauseQueue);
        for (int paused : queue) {
            g.paused = paused != 0;
            broadcast(Hook::AppPause, "onAppPause", [&](Component& c) { c.onAppPause(paused != 0); });
        }
    }
    // 4 autopilot, input, pointer events
    if (g.autopilot) g.autopilot->frameStart();
    // Every system finishes sampling before any handles pointer events.
    eachSystem([](System& s) { s.sampleInput(); });
    eachSystem([](System& s) { s.pointerEvents(); });
    // 5 start sweep
    detail::startSweep();
    // 6 physics steps
    while (detail::timeNextStep()) {
        // This loop body may run several times in a frame, or not at all, depending on the clock.
        k.physicsCalls.run([](Component& c) {
            if (!c.isDestroyMarked()) guardedCall(c, "onPhysicsStep", [&] { c.onPhysicsStep(); });
        });
        const float dt = frameTime();
        eachSystem([&](System& s) { s.physicsStep(dt); });
        detail::routinesAfterPhysicsStep();
        detail::timeEndStep();
    }
    // 7 start sweep
    detail::startSweep();
    // 8 per-frame calls
    k.frameCalls.run([](Component& c) {
        // A component destroyed earlier in this frame is still present until phase 17, hence the
        // test.
        if (!c.isDestroyMarked()) guardedCall(c, "onFrame", [&] { c.onFrame(); });
    });
    // 9 delayed calls
    detail::delayedCallsPhase();
    // 10 routines
    detail::routinesFramePhase();
    // 11 due timed destroys
    detail::markDueTimedDestroys();
    // 12-14 navigation, tweens, animation
    eachSystem([](System& s) { s.navigationUpdate(); });
    // Separate passes: all systems finish one stage before any begins the next.
    eachSystem([](System& s) { s.tweenUpdate(); });
    eachSystem([](System& s) { s.animationUpdate(); });
    // 15 late calls
    k.lateCalls.run([](Component& c) {
        if (!c.isDestroyMarked()) guardedCall(c, "onLateFrame", [&] { c.onLateFrame(); });
    });
    // 16 render stage, then end-of-frame routines
    auto& order = g.renderOrder;
    // Sorts a copy, because the other phases walk the original list in its own order. With render
    // orders A2, B0, C2, D1 the result is B, D, A, C: lower numbers render first, and A stays
    // ahead of C because only a strictly smaller order moves forward.
    order.assign(detail::systems().begin(), detail::systems().end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no temporary buffer.
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && order[j]->renderOrder() < order[j - 1]->renderOrder(); --j)
            std::swap(order[j], order[j - 1]);
    for (System* s : order) s->renderStage();
    detail::routinesEndOfFrame();
    // 17 destroy pass
    detail::destroyPass();
    // 18 scene changes
    detail::processSceneChanges();
    // 19 quit check, autopilot end call, log flush
    if (g.autopilot) g.autopilot->frameEnd();
    // Comes after the autopilot's end call, so a quit requested there takes effect in this same
    // frame.
    if (g.quitRequested) quitNow();
    Log::flush();
}

// ------------------------------------------------------------------ autopilot registry
namespace {
struct AutopilotEntry {
    Autopilots::Factory factory = nullptr;
    // The pointer is stored, not the text, so the string must outlive the registry; a literal
    // does.
    const char* description = "";
};
// Built on first use, so registrations made during static initialisation work whatever order the
// files initialise in. The transparent comparison lets lookups take a string_view without making a
// string.
std::map<std::string, AutopilotEntry, std::less<>>& autopilots() {
    static std::map<std::string, AutopilotEntry, std::less<>> m;
    return m;
}
}  // namespace

void Autopilots::registerFactory(std::string_view name, Factory factory, const char* description) {
    // A second registration under the same name replaces the first. A null description becomes an
    // empty string.
    autopilots()[std::string(name)] = AutopilotEntry{factory, description ? description : ""};
}

// An unknown name gives null, which the caller has to check.
std::unique_ptr<Autopilot> Autopilots::create(std::string_view name) {
    auto it = autopilots().find(name);
    return it == autopilots().end() ? nullptr : it->second.factory();
}

const char* Autopilots::description(std::string_view name) {
    auto it = autopilots().find(name);
    return it == autopilots().end() ? "" : it->second.description;
}

// Names come out in sorted order, since the map keeps them so.
std::vector<std::string> Autopilots::names() {
    std::vector<std::string> out;
    for (const auto& [name, f] : autopilots()) out.push_back(name);
    return out;
}

}  // namespace engine
