/*
 * Keeps the engine's single input queue and state in one function-local static, reached through
 * Input's static methods. On sampling, the system loads the map if no load was tried since the
 * last reset, applies the queued events to the state with unscaled frame time, then runs the
 * optional hook on the result. An engine reset empties the queue, rebuilds the state and drops the
 * hook, so a hook has to be set again afterwards.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/data/content.h"

namespace engine {
namespace {

struct Globals {
    InputSource source;
    InputState state;
    bool mapLoaded = false;
    void (*afterSample)() = nullptr;
};

Globals& globals() {
    static Globals g;
    return g;
}

void resetInput() {
    Globals& g = globals();
    g.source.clear();
    g.state = InputState{};
    g.mapLoaded = false;
    g.afterSample = nullptr;
}
ON_ENGINE_RESET(resetInput)

class InputSystem : public System {
public:
    void sampleInput() override {
        Globals& g = globals();
        if (!g.mapLoaded) Input::loadMap();
        g.state.sample(g.source, unscaledFrameTime());
        if (g.afterSample) g.afterSample();
    }
    void reset() override { resetInput(); }
};
ENGINE_SYSTEM(InputSystem)

const bool kInputChecked = (Content::addCheck([] {
                                if (!globals().mapLoaded) Input::loadMap();
                            }),
                            true);

}  // namespace

InputSource& Input::source() { return globals().source; }
InputState& Input::state() { return globals().state; }

void Input::setAfterSample(void (*hook)()) { globals().afterSample = hook; }

bool Input::loadMap() {
    Globals& g = globals();
    // Set before reading, so a missing or broken file is reported once instead of at each
    // sampling.
    g.mapLoaded = true;
    const auto text = Content::readFile("input.json");
    if (!text) {
        logEngineError("Input: content/input.json is missing; no named inputs");
        return false;
    }
    InputMap map;
    std::string error;
    if (!InputMap::parse(*text, map, &error)) {
        Content::reportEngineError(error);
        return false;
    }
    g.state.setMap(std::move(map));
    return true;
}

}  // namespace engine
