/*
 * Tests how a registered system can hold back a background scene load. GateSystem refuses
 * activation by scene name and records the calls it gets, while the probes in the two scenes leave
 * a trace when they wake. The tests run a few frames at a time and check these records for a held
 * load, for a synchronous load of the same scene and for a prepared scene that is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/core/system.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

ENGINE_SCENE(GateAlpha) { test::addProbe(*SceneObject::create("AlphaRoot"), "alpha"); }
ENGINE_SCENE(GateBeta) { test::addProbe(*SceneObject::create("BetaRoot"), "beta"); }

// A system that holds every prepared scene named `holding`, and records the scene calls it gets.
class GateSystem : public System {
public:
    std::string holding;
    std::vector<std::string> calls;

    void scenePrepared(Scene& s) override { calls.push_back("prepared " + s.name()); }
    // Matches by name, so clearing holding lets the scene through at the next scene-change point.
    bool sceneReadyToActivate(const Scene& s) override { return s.name() != holding; }
    void sceneActivating(Scene& s) override { calls.push_back("activating " + s.name()); }
    void sceneUnloaded(Scene& s) override { calls.push_back("unloaded " + s.name()); }
};

// TearDown takes gate out of the engine before the fixture's members are destroyed, so no call can
// reach a dead system.
class CoreSceneGate : public ::testing::Test {
protected:
    void SetUp() override { registerSystem(gate); }
    void TearDown() override { unregisterSystem(gate); }
    test::World world;
    GateSystem gate;
};

TEST_F(CoreSceneGate, BackgroundLoadWaitsAtNinetyPercentWhileASystemIsNotReady) {
    gate.holding = "GateAlpha";
    auto op = Scenes::loadInBackground("GateAlpha");
    ASSERT_TRUE(op);
    world.runFrames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->done());
    EXPECT_EQ(Scenes::byName("GateAlpha"), nullptr);
    EXPECT_TRUE(test::trace().empty());  // dormant: nothing woke
    EXPECT_EQ(gate.calls, std::vector<std::string>{"prepared GateAlpha"});  // once, not per frame

    gate.holding.clear();
    // One frame is enough, because the loading frames were used up during the hold.
    world.runFrames(1);
    EXPECT_TRUE(op->done());
    ASSERT_NE(Scenes::active(), nullptr);
    EXPECT_EQ(Scenes::active()->name(), "GateAlpha");
    EXPECT_EQ(gate.calls, (std::vector<std::string>{"prepared GateAlpha", "activating GateAlpha"}));
    EXPECT_EQ(test::traceText(), "alpha:wake alpha:enable");
}

TEST_F(CoreSceneGate, GateHoldsOnlyItsSceneAndNeverSynchronousLoads) {
    gate.holding = "GateAlpha";
    auto alpha = Scenes::loadInBackground("GateAlpha", LoadMode::Add);
    auto beta = Scenes::loadInBackground("GateBeta", LoadMode::Add);
    world.runFrames(5);
    EXPECT_FALSE(alpha->done());
    EXPECT_TRUE(beta->done());
    EXPECT_NE(Scenes::byName("GateBeta"), nullptr);

    // A synchronous load is never prepared nor asked, even for a scene the system holds.
    gate.calls.clear();
    // Makes a second GateAlpha beside the dormant one; the call only queues the load, and the next
    // frame performs it.
    ASSERT_TRUE(Scenes::load("GateAlpha", LoadMode::Add));
    world.runFrames(1);
    EXPECT_EQ(gate.calls, std::vector<std::string>{"activating GateAlpha"});
    EXPECT_FALSE(alpha->done());  // the background one still waits
}

TEST_F(CoreSceneGate, DroppedPreparedSceneIsReportedUnloaded) {
    struct Case {
        const char* name;
        void (*drop)();
    };
    const Case cases[] = {
        // A Replace load cancels a load whose activation the game holds.
        {"cancelled", [] { ASSERT_TRUE(Scenes::load("GateBeta")); }},
        // Quitting frees scenes still loading.
        {"quit", [] { Engine::quitNow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::reset();
        gate.calls.clear();
        gate.holding = "GateAlpha";
        auto op = Scenes::loadInBackground("GateAlpha");
        // Needed for the cancelled case: a Replace load drops only loads the game itself holds,
        // not those held by a system alone.
        op->setAllowActivation(false);
        world.runFrames(3);
        c.drop();
        world.runFrames(2);
        // Both holds are lifted after the drop, to show that nothing is left to activate.
        op->setAllowActivation(true);
        gate.holding.clear();
        world.runFrames(2);
        EXPECT_FALSE(op->done());
        EXPECT_EQ(Scenes::byName("GateAlpha"), nullptr);
        ASSERT_GE(gate.calls.size(), 2u);
        EXPECT_EQ(gate.calls[0], "prepared GateAlpha");
        // The dormant scene is freed before GateBeta activates, so its unload is the second call
        // in both cases.
        EXPECT_EQ(gate.calls[1], "unloaded GateAlpha");
        for (const std::string& call : gate.calls) EXPECT_NE(call, "activating GateAlpha");
    }
}

}  // namespace
