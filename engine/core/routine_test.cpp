/*
 * Checks on which frame routines resume and when they end, by running them on a host component in
 * a test world. Each table case starts routines, advances frames and may change time scale, flags
 * or activity in between; the host's log is then compared with the expected text. Separate tests
 * cover what handles report after an end or a refused start, and how an exception ends a routine.
 * Routines run to their first wait inside startRoutine, so entries made before any frame carry
 * frame 0.
 */
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/testing/case_name.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Hosts the routines under test; records the frame of each resume.
class RoutineHost : public Component {
    ENGINE_COMPONENT(RoutineHost, Component)

public:
    std::vector<std::string> log;
    bool flag = false;
    RoutineHandle child;

    // Joins the text and the frame number, so a resume in frame 1 reads "resumed@1" and one
    // comparison checks both order and timing.
    void note(const std::string& what) { log.push_back(what + "@" + std::to_string(frameCount())); }

    Routine NextFrameOnce() {
        note("start");
        co_await nextFrame();
        note("resumed");
    }
    Routine Seconds(float s) {
        note("start");
        WaitSeconds wait{s};
        co_await wait;
        note("resumed");
    }
    Routine RealSeconds(float s) {
        note("start");
        co_await waitRealSeconds(s);
        note("resumed");
    }
    // The second wait starts only after the first has ended, so the flag has to become true and
    // then false again.
    Routine Until() {
        WaitUntil ready([this] { return flag; });
        co_await ready;
        note("until");
        WaitWhile held([this] { return flag; });
        co_await held;
        note("while");
    }
    // Moves from the physics phase to the end-of-frame phase, which can both fall in one frame.
    Routine Steps() {
        co_await nextPhysicsStep();
        note("step");
        co_await endOfFrame();
        note("end of frame");
    }
    Routine Child() {
        co_await nextFrame();
        co_await nextFrame();
        note("child done");
    }
    // The child takes its first step inside startRoutine, before the parent begins to wait for it.
    Routine Parent() {
        child = startRoutine(Child());
        co_await child;
        note("parent resumed");
    }
    // Stops its own host while executing. The step still runs to its next wait, and the last note
    // must not appear in the log.
    Routine StopAllInside() {
        co_await nextFrame();
        stopAllRoutines();
        startRoutine(NextFrameOnce());
        note("step finished");
        co_await nextFrame();
        note("never");
    }
    // Has no end of its own, so a gap in its log shows that something stopped it.
    Routine Count() {
        for (;;) {
            co_await nextFrame();
            note("count");
        }
    }
    Routine Other() {
        for (int i = 0; i < 2; ++i) {
            co_await nextFrame();
            note("other");
        }
    }
};
// Makes these methods available to the cases that start or stop routines by name.
ENGINE_METHODS(RoutineHost, Count, Other, Seconds)

struct RoutineCase {
    // Shown as the case name in the test output.
    const char* name;
    std::function<void(test::World&, RoutineHost&)> run;
    std::vector<std::string> expected;
};

class RoutineResume : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(RoutineResume, ResumesOnExpectedFrames) {
    test::World world;
    auto runner = world.spawn<RoutineHost>("Host");
    GetParam().run(world, *runner);
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->log, GetParam().expected);
}

const RoutineCase kRoutineCases[] = {
    {"next frame", [](test::World& w, RoutineHost& r) { r.startRoutine(r.NextFrameOnce()); w.runFrames(3); },
     {"start@0", "resumed@1"}},
    {"half second at scale 1", [](test::World& w, RoutineHost& r) { r.startRoutine(r.Seconds(0.5f)); w.runFrames(40); },
     {"start@0", "resumed@31"}},
    {"half second at scale 0.5",
     [](test::World& w, RoutineHost& r) {
         // At half speed 0.5 scaled seconds take 60 frames of 1/60 s instead of 30, which moves
         // the resume from frame 31 to 61.
         setTimeScale(0.5f);
         r.startRoutine(r.Seconds(0.5f));
         w.runFrames(80);
     },
     {"start@0", "resumed@61"}},
    {"half second at scale 0 never ends",
     [](test::World& w, RoutineHost& r) {
         setTimeScale(0.0f);
         r.startRoutine(r.Seconds(0.5f));
         w.runFrames(80);
     },
     {"start@0"}},
    {"zero seconds is the next frame", [](test::World& w, RoutineHost& r) { r.startRoutine(r.Seconds(0.0f)); w.runFrames(3); },
     {"start@0", "resumed@1"}},
    {"real half second at scale 0",
     [](test::World& w, RoutineHost& r) {
         // Real time goes on at scale 0, so the result matches the scaled wait at scale 1.
         setTimeScale(0.0f);
         r.startRoutine(r.RealSeconds(0.5f));
         w.runFrames(40);
     },
     {"start@0", "resumed@31"}},
    {"until then while",
     [](test::World& w, RoutineHost& r) {
         r.startRoutine(r.Until());
         w.runFrames(5);
         // Set after frame 5, so the condition is first seen true in frame 6. The second wait is
         // checked from frame 7, holds through frame 8, and ends in frame 9 once the flag is
         // cleared.
         r.flag = true;
         w.runFrames(3);
         r.flag = false;
         w.runFrames(2);
     },
     {"until@6", "while@9"}},
    {"physics step then end of the same frame",
     [](test::World& w, RoutineHost& r) {
         // With a step longer than a 1/60 s frame, not every frame has a physics step; the first
         // one is expected in frame 3.
         setFixedStep(0.02f);
         r.startRoutine(r.Steps());
         w.runFrames(4);
     },
     {"step@3", "end of frame@3"}},
    {"started by name with an int for a float argument",
     [](test::World& w, RoutineHost& r) {
         // The Int 1 passes for the float parameter and gives a one-second wait, 60 frames.
         r.startRoutine("Seconds", Value(1));
         w.runFrames(70);
     },
     {"start@0", "resumed@61"}},
    {"parent waits for its child",
     [](test::World& w, RoutineHost& r) { r.startRoutine(r.Parent()); w.runFrames(4); },
     {"child done@2", "parent resumed@2"}},
    {"stop-all inside finishes the step; a routine started after survives",
     [](test::World& w, RoutineHost& r) { r.startRoutine(r.StopAllInside()); w.runFrames(4); },
     {"start@1", "step finished@1", "resumed@2"}},
    {"host object deactivated stops it",
     [](test::World& w, RoutineHost& r) {
         r.startRoutine(r.Count());
         w.runFrames(2);
         r.object().setActive(false);
         w.runFrames(2);
         // Activating the object again does not bring the stopped routine back, so no third count
         // follows.
         r.object().setActive(true);
         w.runFrames(1);
     },
     {"count@1", "count@2"}},
    {"host component disabled keeps it running",
     [](test::World& w, RoutineHost& r) {
         r.startRoutine(r.Count());
         w.runFrames(1);
         // Disabling affects only the component, not its object, and the count goes on through
         // frame 3.
         r.setEnabled(false);
         w.runFrames(2);
     },
     {"count@1", "count@2", "count@3"}},
    {"stop by name stops both of that name only",
     [](test::World& w, RoutineHost& r) {
         r.startRoutine("Count");
         r.startRoutine("Count");
         r.startRoutine("Other");
         w.runFrames(1);
         // Both Count routines have logged once by now. Other has one round left and logs it in
         // frame 2.
         r.stopRoutine("Count");
         w.runFrames(2);
     },
     {"count@1", "count@1", "other@1", "other@2"}},
    {"a routine method reached by a delayed call stops by its name",
     [](test::World& w, RoutineHost& r) {
         // The delayed call starts the routine in frame 1, so its first count comes one frame
         // later.
         r.callLater("Count", 0.0f);
         w.runFrames(3);
         r.stopRoutine("Count");
         w.runFrames(2);
     },
     {"count@2", "count@3"}},
};
INSTANTIATE_TEST_SUITE_P(CoreRoutines, RoutineResume, ::testing::ValuesIn(kRoutineCases),
                         test::caseName<RoutineCase>);

// A handle stays non-empty after its routine ends, and a refused start also gives a non-empty
// handle; in both cases done() is what tells them from a running routine.
TEST(CoreRoutines, HandleAfterEndAndRefusedStart) {
    test::World world;
    auto runner = world.spawn<RoutineHost>("Host");
    RoutineHandle h = runner->startRoutine(runner->NextFrameOnce());
    EXPECT_TRUE(h);
    EXPECT_FALSE(h.done());
    world.runFrames(2);
    EXPECT_TRUE(h);
    EXPECT_TRUE(h.done());

    runner->object().setActive(false);
    RoutineHandle refused = runner->startRoutine(runner->NextFrameOnce());
    EXPECT_TRUE(refused);
    EXPECT_TRUE(refused.done());
    EXPECT_EQ(runner->log.back(), "resumed@1");  // the refused routine never ran

    // Read after the refused start, so the difference below counts only the unknown name.
    const int errors = engineErrorCount();
    runner->object().setActive(true);
    RoutineHandle missing = runner->startRoutine("NoSuchRoutine");
    EXPECT_TRUE(missing.done());
    EXPECT_EQ(engineErrorCount(), errors + 1);
}

class Thrower : public Component {
    ENGINE_COMPONENT(Thrower, Component)
public:
    Routine Throws() {
        co_await nextFrame();
        // Thrown after a wait, so the exception surfaces in the frame phase and not inside
        // startRoutine.
        throw std::runtime_error("broken");
    }
};

TEST(CoreRoutines, ThrowingRoutineIsAnEngineErrorAndEnds) {
    test::World world;
    auto t = world.spawn<Thrower>("T");
    const int errors = engineErrorCount();
    RoutineHandle h = t->startRoutine(t->Throws());
    world.runFrames(3);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(engineErrorCount(), errors + 1);
    // The routine that threw must also have left the scheduler, not merely read as done through
    // its handle.
    EXPECT_EQ(detail::liveRoutineCount(), 0);
}

}  // namespace
