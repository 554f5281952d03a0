/*
 * Checks when the sequencer raises its three event lists, by stepping a simulated world and
 * comparing recorded times. Each test configures a script through the rig while its object is
 * inactive, enables it, runs the world for a set time and then looks at how many raises came and
 * how far apart. The cases cover scaled and real delays, the burst rhythm, and what disabling the
 * script or deactivating its object does to pending work.
 */
#include "services/util/GeneralScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"

using engine::Ref;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One GeneralScript on an object that starts inactive, so its fields are set before it enables;
// every raise is recorded with the real time it happened at.
struct Rig {
    engine::test::World world;
    Ref<engine::SceneObject> object;
    Ref<GeneralScript> script;
    std::vector<double> enables, disables, bursts;

    // `object` is set before `configure` runs, so a configuration can bind events to the rig's own
    // object. The recorders are added afterwards and leave out the sequence list on request, which
    // lets a test see a script without sequence handlers.
    void make(const std::function<void(GeneralScript&)>& configure, bool withSequenceListener = true) {
        world.frame();  // past the zero-length first frame
        object = world.spawnObject("Script");
        object->setActive(false);
        GeneralScript& s = object->add<GeneralScript>();
        configure(s);
        s.onEnableEvents.add([this] { enables.push_back(engine::realTime()); });
        s.onDisableEvents.add([this] { disables.push_back(engine::realTime()); });
        if (withSequenceListener) s.sequenceEvents.add([this] { bursts.push_back(engine::realTime()); });
        script = s;
    }
    // Returns the time of the enabling, the zero point for the delays that the tests measure.
    double enable() {
        object->setActive(true);
        return engine::realTime();
    }
};

// Raised no earlier than `expected` and within the frame that reaches it.
void expectAt(double actual, double expected) {
    // The small margin absorbs rounding; the extra frame is there because a delay can end between
    // two frames and is noticed at the next one.
    EXPECT_GE(actual, expected - 1e-4);
    EXPECT_LE(actual, expected + kFrame + 1e-4);
}

struct EnableCase {
    const char* name;
    float onEnableWait;
    bool realTime;
    float realWait;
    float timeScale;
    double expectedRealDelay;
};

TEST(Sequencer, EnableEventsAfterScaledOrRealDelay) {
    // The expected real delay is the scaled wait divided by the time scale: 1 s at half speed
    // takes 2 s. In the last case time stands still, so only the real wait of 1 s can end, and the
    // scaled wait of 5 s must be ignored.
    const EnableCase cases[] = {
        {"no wait: next frame", 0.0f, false, 0.0f, 1.0f, kFrame},
        {"one scaled second", 1.0f, false, 0.0f, 1.0f, 1.0},
        {"one scaled second at half speed", 1.0f, false, 0.0f, 0.5f, 2.0},
        {"one real second while paused", 5.0f, true, 1.0f, 0.0f, 1.0},
    };
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig s;
        s.make([&](GeneralScript& g) {
            g.onEnableWait = c.onEnableWait;
            g.IsRealtimeWait = c.realTime;
            g.RealTimeonEnableWait = c.realWait;
        });
        engine::setTimeScale(c.timeScale);
        const double t0 = s.enable();
        EXPECT_TRUE(s.enables.empty()) << "never inside the enable";
        // Running half a second past the expected raise gives a wrong second one time to show up.
        s.world.runUntil(t0 + c.expectedRealDelay + 0.5);
        ASSERT_EQ(s.enables.size(), 1u);
        expectAt(s.enables[0] - t0, c.expectedRealDelay);
        EXPECT_TRUE(s.bursts.empty()) << "no looped sequence unless asked";
    }
}

TEST(Sequencer, DefaultBurstsTwoRaisesThenThreeSecondPause) {
    Rig r;
    r.make([](GeneralScript& g) { g.executeLoopedSequence = true; });
    r.enable();
    r.world.runUntil(engine::realTime() + 4.0);
    ASSERT_EQ(r.enables.size(), 1u);
    // Raises fall at 0, 0.2, 3.4 and 3.6 s after the first; the next is due at 6.8 s, beyond the 4
    // s run.
    ASSERT_EQ(r.bursts.size(), 4u);
    EXPECT_NEAR(r.bursts[0] - r.enables[0], kFrame, 1e-6) << "one frame after the enable events";
    expectAt(r.bursts[1] - r.bursts[0], 0.2);
    // The wait of 0.2 s also follows the last raise of a burst, so the next burst begins after 0.2
    // + 0.2 + 3 s.
    expectAt(r.bursts[2] - r.bursts[0], 3.4);
    expectAt(r.bursts[3] - r.bursts[0], 3.6);
}

TEST(Sequencer, LoopedSequenceNeedsItsEvents) {
    Rig r;
    r.make([](GeneralScript& g) { g.executeLoopedSequence = true; }, false);
    r.enable();
    r.world.runUntil(engine::realTime() + 1.0);
    EXPECT_EQ(r.enables.size(), 1u);
    // The default scaled enable delay uses a delayed call and not a routine, so a live routine
    // here could only be the sequence.
    EXPECT_EQ(engine::detail::liveRoutineCount(), 0) << "no sequence started";
}

TEST(Sequencer, CycleZeroRaisesOncePerBurst) {
    Rig r;
    r.make([](GeneralScript& g) {
        g.executeLoopedSequence = true;
        g.sequenceCycle = 0;
        g.sequenceStartDelay = 1;
    });
    r.enable();
    r.world.runUntil(engine::realTime() + 3.0);
    ASSERT_GE(r.bursts.size(), 3u);
    // One raise, its wait of 0.2 s and the pause of 1 s make a period of 1.2 s.
    for (size_t i = 1; i < r.bursts.size(); ++i) expectAt(r.bursts[i] - r.bursts[i - 1], 1.2);
}

TEST(Sequencer, ZeroWaitsNeverRaiseTwiceInOneFrame) {
    Rig r;
    r.make([](GeneralScript& g) {
        g.executeLoopedSequence = true;
        g.sequenceCycle = 0;
        g.sequenceWait = 0.0f;
        g.sequenceStartDelay = 0;
    });
    r.enable();
    r.world.runFrames(30);
    ASSERT_GE(r.bursts.size(), 5u);
    // Half a frame separates a raise in a later frame from one in the same frame without comparing
    // exact times.
    for (size_t i = 1; i < r.bursts.size(); ++i) EXPECT_GT(r.bursts[i] - r.bursts[i - 1], kFrame / 2);
}

TEST(Sequencer, DisabledMidBurstFinishesItThenEnds) {
    Rig r;
    r.make([](GeneralScript& g) { g.executeLoopedSequence = true; });
    r.enable();
    while (r.bursts.empty()) r.world.frame();
    // Disabling only the component leaves its routine running: the second raise still comes at 0.2
    // s, and the check at 3.4 s ends the loop.
    r.script->setEnabled(false);
    r.world.runUntil(engine::realTime() + 8.0);
    EXPECT_EQ(r.bursts.size(), 2u) << "the burst keeps its raises; the next burst start ends it";
    EXPECT_EQ(engine::detail::liveRoutineCount(), 0);
}

TEST(Sequencer, DeactivatedMidBurstEndsAtOnce) {
    Rig r;
    r.make([](GeneralScript& g) { g.executeLoopedSequence = true; });
    r.enable();
    while (r.bursts.empty()) r.world.frame();
    // Deactivating the object, unlike disabling the script, stops the routine during its first
    // wait, so the second raise of the burst never comes.
    r.object->setActive(false);
    r.world.runUntil(engine::realTime() + 8.0);
    EXPECT_EQ(r.bursts.size(), 1u);
}

TEST(Sequencer, DisableEventsFireLaterOnTheInactiveObject) {
    Rig r;
    r.make([](GeneralScript& g) { g.onDisableWait = 1.5f; });
    r.enable();
    r.world.runFrames(3);
    r.object->setActive(false);
    const double t1 = engine::realTime();
    int lateListener = 0;
    // Added after the disabling but before the raise is due: the list is read when the delayed
    // call runs, not when it is scheduled.
    r.script->onDisableEvents.add([&] { ++lateListener; });
    r.world.runUntil(t1 + 2.0);
    ASSERT_EQ(r.disables.size(), 1u);
    expectAt(r.disables[0] - t1, 1.5);
    EXPECT_FALSE(r.object->activeSelf());
    EXPECT_EQ(lateListener, 1) << "a listener added at run time is raised too";
}

TEST(Sequencer, EveryEnablingAndDisablingRaisesItsOwn) {
    Rig r;
    r.make([](GeneralScript&) {});
    r.enable();
    // No frame runs between these switches, so the first enable call is still pending when the
    // second is scheduled, and both must survive the disabling.
    r.object->setActive(false);
    r.object->setActive(true);
    r.world.runFrames(3);
    EXPECT_EQ(r.enables.size(), 2u);
    EXPECT_EQ(r.disables.size(), 1u);
}

// The once-only intro: an enable event switches its own object off, and the disable events (the
// level load) follow onDisableWait later.
TEST(Sequencer, EnableEventThatDeactivatesItsObjectLeadsToTheDisableEvents) {
    Rig r;
    r.make([&r](GeneralScript& g) {
        g.onEnableWait = 2.0f;
        g.onDisableWait = 0.5f;
        g.onEnableEvents.bind(*r.object, "setActive", engine::Value(false));
    });
    const double t0 = r.enable();
    r.world.runUntil(t0 + 3.0);
    // The recorder is reached although a handler of the same raise deactivates the object.
    ASSERT_EQ(r.enables.size(), 1u);
    ASSERT_EQ(r.disables.size(), 1u);
    expectAt(r.enables[0] - t0, 2.0);
    EXPECT_FALSE(r.object->activeSelf());
    // The disable delay counts from the deactivation, which happens during the enable raise: 2 s
    // and then 0.5 s, within the 3 s run.
    expectAt(r.disables[0] - r.enables[0], 0.5);
}

}  // namespace
