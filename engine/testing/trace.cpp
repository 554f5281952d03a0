/*
 * Keeps one trace for all probes, which an engine reset empties, so a test does not see entries
 * from before it.
 */
#include "engine/testing/trace.h"

#include "engine/core/reset.h"

namespace engine::test {

std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

std::string traceText() {
    std::string out;
    for (const std::string& s : trace()) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    return out;
}

Probe& addProbe(SceneObject& object, const std::string& label) {
    Probe::nextLabel = label;
    Probe& p = object.add<Probe>();
    Probe::nextLabel = "?";
    return p;
}

namespace {
void clearTrace() { trace().clear(); }
ON_ENGINE_RESET(clearTrace)
}  // namespace

// The entry goes in before the action runs, so whatever the action triggers is listed after its
// cause.
void Probe::hit(Slot slot, const char* what, bool record) {
    if (record) trace().push_back(label + ":" + what);
    if (onHook[slot]) {
        auto action = onHook[slot];  // the action may replace itself
        action(*this);
    }
}

}  // namespace engine::test
