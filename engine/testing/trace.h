#pragma once
// A component that records its lifecycle calls as "Label:hook" into a shared trace, with optional
// actions run inside a hook; lifecycle tests compare the trace to the expected call list.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine::test {

std::vector<std::string>& trace();
// The trace as one space-separated line.
std::string traceText();

class Probe;
// Adds a Probe with this label (its calls from the add itself are recorded under it).
Probe& addProbe(SceneObject& object, const std::string& label);

class Probe : public Component {
    ENGINE_COMPONENT(Probe, Component)

public:
    Probe() : label(nextLabel) {}
    Probe(const Probe&) = default;
    // Label of the next probe constructed (add wakes at once, before a caller could set it).
    static inline std::string nextLabel = "?";
    std::string label;
    // Runs inside the hook of that slot, after the call is recorded.
    std::function<void(Probe&)> onHook[8];
    enum Slot { Wake, Enable, Start, Frame, Late, Disable, Destroy, Step };
    // Frame calls are recorded only while this is true (keeps long traces short).
    bool recordFrames = true;

    void onWake() override { hit(Wake, "wake"); }
    void onEnable() override { hit(Enable, "enable"); }
    void onStart() override { hit(Start, "start"); }
    void onFrame() override { hit(Frame, "frame", recordFrames); }
    void onLateFrame() override { hit(Late, "late", false); }
    void onPhysicsStep() override { hit(Step, "step", false); }
    void onDisable() override { hit(Disable, "disable"); }
    void onDestroy() override { hit(Destroy, "destroy"); }

private:
    void hit(Slot slot, const char* what, bool record = true);
};

}  // namespace engine::test
