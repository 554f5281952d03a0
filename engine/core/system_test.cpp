/*
 * Registers recording systems next to a probed scene object and compares the merged trace with the
 * expected frame order. Systems and probe write to the same trace, so the position of component
 * calls between system phases can be checked as well.
 */
#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Records the phases it is called in, between the component calls of a Probe.
class PhaseRecorder : public System {
public:
    int order = 0;
    std::string tag = "sys";
    void note(const std::string& what) { test::trace().push_back(tag + ":" + what); }
    void platformStep() override { note("platform"); }
    void sampleInput() override { note("input"); }
    void pointerEvents() override { note("pointer"); }
    // Inside a fixed step frameTime() must equal the step passed in. A mismatch is recorded as
    // "physics?", which makes the trace comparison fail.
    void physicsStep(float dt) override { note(dt == fixedStep() && frameTime() == dt ? "physics" : "physics?"); }
    void navigationUpdate() override { note("nav"); }
    void tweenUpdate() override { note("tween"); }
    void animationUpdate() override { note("anim"); }
    void renderStage() override { note("render"); }
    int renderOrder() const override { return order; }
    void sceneActivating(Scene& s) override { note("activating " + s.name()); }
    void sceneUnloaded(Scene& s) override { note("unloaded " + s.name()); }
};

ENGINE_SCENE(PhaseScene) { test::addProbe(*SceneObject::create("P"), "A"); }

TEST(CoreSystems, PhasesRunInFrameOrder) {
    test::World world;
    // The recorders are locals destroyed before world, while the registry holds plain pointers to
    // them. They therefore have to be unregistered before the test ends.
    PhaseRecorder sys;
    PhaseRecorder late;
    late.tag = "late";
    late.order = -1;  // renders first despite registering second
    registerSystem(sys);
    registerSystem(late);
    // Equal to the frame length, so the measured frame holds exactly one physics step.
    setFixedStep(1.0f / 60.0f);
    world.runFrames(1);  // the first frame lasts 0: no physics step
    Scenes::load("PhaseScene");
    // The scene activates at the end of this frame. Its wake and enable are cleared away, and
    // A:start falls into the measured frame.
    world.runFrames(1);
    test::trace().clear();
    world.runFrames(1);
    unregisterSystem(sys);
    unregisterSystem(late);
    EXPECT_EQ(test::traceText(),
              "sys:platform late:platform sys:input late:input sys:pointer late:pointer A:start "
              "sys:physics late:physics A:frame sys:nav late:nav sys:tween late:tween sys:anim late:anim "
              "late:render sys:render");
}

TEST(CoreSystems, SceneActivatingRunsBeforeTheFirstWake) {
    test::World world;
    PhaseRecorder sys;
    registerSystem(sys);
    Scenes::load("PhaseScene");
    world.runFrames(1);
    // Loading the same scene again forces a full replacement: the old instance must be destroyed
    // and reported unloaded before the new one is announced and woken.
    Scenes::load("PhaseScene");
    world.runFrames(1);
    unregisterSystem(sys);
    // Keeps only the scene notices and the probe's calls, since the per-frame phases would bury
    // the order under test.
    std::vector<std::string> interesting;
    for (const std::string& s : test::trace())
        if (s.find("activating") != std::string::npos || s.find("unloaded") != std::string::npos ||
            s.rfind("A:", 0) == 0)
            interesting.push_back(s);
    EXPECT_EQ(interesting, (std::vector<std::string>{"sys:activating PhaseScene", "A:wake",
                                                     "A:enable", "A:start", "A:frame", "A:disable", "A:destroy",
                                                     "sys:unloaded PhaseScene", "sys:activating PhaseScene",
                                                     "A:wake", "A:enable"}));
}

}  // namespace
