/*
 * Runs small object trees through a test world and checks which lifecycle calls they receive and
 * in what order. The first suite runs a table of cases: probes append entries such as "A:wake" to
 * a shared trace, cases may push "|" to separate phases, and the joined text is compared with an
 * expected string. The second suite counts calls rather than tracing them. It switches a target on
 * and off inside one frame at different points, compares its counts with an untouched reference,
 * then destroys it and expects silence.
 */
#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/case_name.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;
using engine::test::Probe;
using engine::test::trace;
using engine::test::traceText;

namespace {

// Parent P with component A, child C with component B.
struct Family {
    Ref<SceneObject> p, c;
    Ref<Probe> a, b;
};

// With active set, each probe wakes and enables as it is added, so the trace already holds "A:wake
// A:enable B:wake B:enable" on return. Otherwise nothing is traced until P is activated.
Family makeFamily(bool active) {
    Family f;
    f.p = SceneObject::create("P");
    // Must come before the probes are added, or they would wake here and leave nothing for the
    // later activation to show.
    if (!active) f.p->setActive(false);
    f.c = SceneObject::create("C", *f.p);
    auto& a = test::addProbe(*f.p, "A");
    auto& b = test::addProbe(*f.c, "B");
    f.a = a.self();
    f.b = b.self();
    return f;
}

// Called from inside hooks, so X wakes and enables in the middle of the running sweep, while its
// start waits its turn.
void spawnX(SceneObject& parent) {
    auto x = SceneObject::create("X", parent);
    test::addProbe(*x, "X");
}

void buildTraceScene() {
    auto p = SceneObject::create("P");
    test::addProbe(*p, "A");
    auto c = SceneObject::create("C", *p);
    test::addProbe(*c, "B");
}
// The name given here is the one the cases pass to Scenes::load.
ENGINE_SCENE(TraceScene) { buildTraceScene(); }
ENGINE_SCENE(EmptyScene) {}

struct LifecycleCase {
    const char* name;
    std::function<void(test::World&)> run;
    // Trace entries joined by single spaces, including the "|" marks that a case pushes itself.
    const char* expected;
};

class LifecycleTrace : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTrace, CallsInOrder) {
    test::World world;
    GetParam().run(world);
    // Compared while the world is still in scope, so calls made by its teardown cannot enter the
    // text.
    EXPECT_EQ(traceText(), GetParam().expected);
}

const LifecycleCase kLifecycleCases[] = {
    {"activate fresh",
     [](test::World& w) {
         Family f = makeFamily(false);
         trace().push_back("|");
         // Wake and enable run inside this call, parent before child, which is why they land
         // before the second mark. Start waits for the frame.
         f.p->setActive(true);
         trace().push_back("|");
         w.runFrames(1);
     },
     "| A:wake A:enable B:wake B:enable | A:start B:start A:frame B:frame"},
    {"activate active: no calls",
     [](test::World& w) {
         Family f = makeFamily(true);
         w.runFrames(1);
         // Silences the per-frame entries, so the second frame adds nothing and the trace ends at
         // the mark unless a redundant activation causes a call.
         f.a->recordFrames = f.b->recordFrames = false;
         trace().push_back("|");
         f.p->setActive(true);
         f.c->setActive(true);
         w.runFrames(1);
     },
     "A:wake A:enable B:wake B:enable A:start B:start A:frame B:frame |"},
    {"enable while inactive, then activate",
     [](test::World& w) {
         Family f = makeFamily(false);
         f.a->setEnabled(false);
         // Switching the component while its object is inactive makes no calls: the trace is still
         // empty when the mark is pushed.
         f.a->setEnabled(true);
         trace().push_back("|");
         f.p->setActive(true);
         w.runFrames(1);
     },
     "| A:wake A:enable B:wake B:enable A:start B:start A:frame B:frame"},
    {"destroy in wake: the rest still wakes and enables, nothing starts",
     [](test::World& w) {
         auto p = SceneObject::create("P");
         p->setActive(false);
         auto& a = test::addProbe(*p, "A");
         // The destroy is only a mark, so the wake sweep goes on through A2 and B. At the frame
         // end every disable comes before the first destroy, across the whole tree.
         a.onHook[Probe::Wake] = [](Probe& self) { destroy(self.object()); };
         test::addProbe(*p, "A2");
         auto c = SceneObject::create("C", *p);
         test::addProbe(*c, "B");
         p->setActive(true);
         w.runFrames(2);
     },
     "A:wake A:enable A2:wake A2:enable B:wake B:enable A:disable A2:disable B:disable A:destroy "
     "A2:destroy B:destroy"},
    {"destroy before start: never starts",
     [](test::World& w) {
         Family f = makeFamily(true);
         // Marks only the component. A still starts and gets its frame call before B is torn down
         // at the end of that first frame.
         destroy(*f.b);
         w.runFrames(2);
     },
     "A:wake A:enable B:wake B:enable A:start A:frame B:disable B:destroy A:frame"},
    {"destroy-now in a per-frame call: gone before its own call",
     [](test::World& w) {
         Family f = makeFamily(true);
         // The captured Ref is empty once C is gone, so in the second frame the check skips the
         // call and only "A:frame" is added.
         f.a->onHook[Probe::Frame] = [c = f.c](Probe&) {
             if (c) destroyNow(*c);
         };
         w.runFrames(2);
     },
     "A:wake A:enable B:wake B:enable A:start B:start A:frame B:disable B:destroy A:frame"},
    {"self-deactivate in a per-frame call",
     [](test::World& w) {
         Family f = makeFamily(true);
         f.a->onHook[Probe::Frame] = [](Probe& self) { self.object().setActive(false); };
         w.runFrames(2);
     },
     "A:wake A:enable B:wake B:enable A:start B:start A:frame A:disable B:disable"},
    {"create in start: starts after its creator in the same sweep",
     [](test::World& w) {
         Family f = makeFamily(true);
         // X is created during A's start but starts after B, which was already waiting. Per-frame
         // calls begin once the starts are done, so X gets one in this same frame.
         f.a->onHook[Probe::Start] = [](Probe& self) { spawnX(self.object()); };
         w.runFrames(1);
     },
     "A:wake A:enable B:wake B:enable A:start X:wake X:enable B:start X:start A:frame B:frame X:frame"},
    {"create in a per-frame call: first calls next frame",
     [](test::World& w) {
         Family f = makeFamily(true);
         f.a->onHook[Probe::Frame] = [](Probe& self) {
             spawnX(self.object());
             // Without this, the second frame would spawn another X and lengthen the trace.
             self.onHook[Probe::Frame] = nullptr;
         };
         w.runFrames(2);
     },
     "A:wake A:enable B:wake B:enable A:start B:start A:frame X:wake X:enable B:frame X:start A:frame "
     "B:frame X:frame"},
    {"Replace load: old scene disables then destroys, new scene wakes, starts next frame",
     [](test::World& w) {
         auto old = SceneObject::create("Old");
         test::addProbe(*old, "O");
         w.runFrames(1);
         // Drops O's wake, enable, start and first frame entries, leaving only what follows the
         // load request.
         trace().clear();
         // Only requests the load: the mark comes first in the trace, and O still gets a frame
         // call before the swap.
         Scenes::load("TraceScene");
         trace().push_back("|");
         w.runFrames(1);
         trace().push_back("|");
         w.runFrames(1);
     },
     "| O:frame O:disable O:destroy A:wake A:enable B:wake B:enable | A:start B:start A:frame B:frame"},
    {"a child leaving its parent in its enable: the next sibling still activates",
     [](test::World&) {
         auto p = SceneObject::create("P");
         p->setActive(false);
         for (const char* name : {"X", "Y", "Z"}) {
             auto& probe = test::addProbe(*SceneObject::create(name, *p), name);
             // X and Y detach during the walk over P's children, shifting the ones behind them. Z
             // must still be reached, and it alone stays, giving the final "1".
             if (name[0] != 'Z') probe.onHook[Probe::Enable] = [](Probe& self) { self.transform().setParent(nullptr); };
         }
         p->setActive(true);
         trace().push_back(std::to_string(p->transform().childCount()));
     },
     "X:wake X:enable Y:wake Y:enable Z:wake Z:enable 1"},
    {"survivor across two loads keeps running without lifecycle calls",
     [](test::World& w) {
         auto s = SceneObject::create("S");
         test::addProbe(*s, "S");
         // S gets four frame calls over the 1 + 1 + 2 frames and no second wake, enable or start,
         // as the loads leave it alone.
         keepAcrossLoads(*s);
         w.runFrames(1);
         Scenes::load("EmptyScene");
         w.runFrames(1);
         Scenes::load("EmptyScene");
         w.runFrames(2);
     },
     "S:wake S:enable S:start S:frame S:frame S:frame S:frame"},
};

INSTANTIATE_TEST_SUITE_P(CoreLifecycle, LifecycleTrace, ::testing::ValuesIn(kLifecycleCases),
                         test::caseName<LifecycleCase>);

// A component switched off and on again within one frame keeps exactly one place in the
// per-frame, late and physics-step lists: it is called while live, never while off, and never
// again once destroyed (the freed component would be called otherwise).
enum class Toggle { Object, Component };
// The order must match the name table in toggleCaseName, which is indexed by these values.
enum class Where { BetweenFrames, FrameCall, LateCall, PhysicsStep };
struct ToggleCase {
    const char* name;
    std::vector<bool> states;  // switched to these in turn, starting from the opposite of the first
};
// The test framework finds these overloads through the namespace of the argument type and uses
// them to print parameters.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Where w, std::ostream* os) { *os << static_cast<int>(w); }
void PrintTo(Toggle t, std::ostream* os) { *os << (t == Toggle::Object ? "object" : "component"); }

// The sequences cover both starting states and both final ones: the first starts on and ends off,
// the second starts off and ends on, the third starts and ends on.
const ToggleCase kToggleSequences[] = {
    {"off_on_off", {false, true, false}},
    {"on_off_on", {true, false, true}},
    {"off_on_off_on", {false, true, false, true}},
};

class ToggleWithinAFrame : public ::testing::TestWithParam<std::tuple<ToggleCase, Where, Toggle>> {};

TEST_P(ToggleWithinAFrame, OneEntryPerListAndNoCallAfterDestroy) {
    const auto& [sequence, where, toggle] = GetParam();
    test::World world;
    setFixedStep(0.01f);  // one or two steps in every 1/60 s frame
    struct Counts {
        int frame = 0, late = 0, step = 0;
    };
    // The hooks hold references to these, so they must outlive every frame run below.
    Counts seen, reference;
    // The driver runs first in each list, so its toggles land before the target's own calls.
    auto driverObject = SceneObject::create("Driver");
    Probe& driver = test::addProbe(*driverObject, "D");
    auto target = SceneObject::create("Target");
    Probe& probe = test::addProbe(*target, "T");
    probe.onHook[Probe::Frame] = [&seen](Probe&) { ++seen.frame; };
    probe.onHook[Probe::Late] = [&seen](Probe&) { ++seen.late; };
    probe.onHook[Probe::Step] = [&seen](Probe&) { ++seen.step; };
    // Never toggled, so it gives the expected counts for the same frames. This matters most for
    // physics steps, whose number per frame varies.
    auto refObject = SceneObject::create("Reference");
    Probe& ref = test::addProbe(*refObject, "R");
    ref.onHook[Probe::Frame] = [&reference](Probe&) { ++reference.frame; };
    ref.onHook[Probe::Late] = [&reference](Probe&) { ++reference.late; };
    ref.onHook[Probe::Step] = [&reference](Probe&) { ++reference.step; };
    world.runFrames(2);  // everything started

    Ref<Probe> targetRef(&probe);
    auto set = [targetRef, toggle](bool on) {
        if (!targetRef) return;
        if (toggle == Toggle::Object)
            targetRef->object().setActive(on);
        else
            targetRef->setEnabled(on);
    };
    set(!sequence.states.front());
    // Lets the starting state settle for a whole frame, so the later switches all fall within the
    // next one.
    world.frame();
    bool pending = true;
    auto runSequence = [&](Probe&) {
        // The driver's hook stays installed and a frame can hold two physics steps, so the flag
        // limits the sequence to one run.
        if (!pending) return;
        pending = false;
        for (bool on : sequence.states) set(on);
    };
    switch (where) {
        case Where::BetweenFrames: runSequence(driver); break;
        case Where::FrameCall: driver.onHook[Probe::Frame] = runSequence; break;
        case Where::LateCall: driver.onHook[Probe::Late] = runSequence; break;
        case Where::PhysicsStep: driver.onHook[Probe::Step] = runSequence; break;
    }
    world.frame();  // the toggles happen in this frame
    // Proves that the chosen hook really fired; otherwise the counts would describe a target that
    // was not toggled.
    ASSERT_FALSE(pending);
    const bool live = sequence.states.back();
    // Discards the calls of the toggling frame, where the target may have been live for only part
    // of it.
    seen = reference = {};
    world.runFrames(2);
    // A duplicate list entry would show as 4 calls against the reference's 2, and a lost one as 0.
    EXPECT_EQ(seen.frame, live ? reference.frame : 0);
    EXPECT_EQ(seen.late, live ? reference.late : 0);
    EXPECT_EQ(seen.step, live ? reference.step : 0);

    // Destroys the target in whatever state the sequence left it, so removal is checked for both a
    // live and a switched-off one.
    if (toggle == Toggle::Object)
        destroyNow(*target);
    else
        destroyNow(probe);
    seen = reference = {};
    world.runFrames(3);
    EXPECT_EQ(seen.frame + seen.late + seen.step, 0);
    // Shows that the frames really ran, so the zero above is not just the result of an idle world.
    EXPECT_EQ(reference.frame, 3);
}

// Parameterized test names must be unique and use only letters, digits and underscores. Combining
// all three parameters gives, for example, "off_on_off_in_late_call_object".
std::string toggleCaseName(const ::testing::TestParamInfo<std::tuple<ToggleCase, Where, Toggle>>& info) {
    static const char* wheres[] = {"between_frames", "in_frame_call", "in_late_call", "in_physics_step"};
    const auto& [sequence, where, toggle] = info.param;
    return std::string(sequence.name) + "_" + wheres[static_cast<int>(where)] +
           (toggle == Toggle::Object ? "_object" : "_component");
}

// Three sequences, four places and two toggle kinds give 24 tests.
INSTANTIATE_TEST_SUITE_P(CoreLifecycle, ToggleWithinAFrame,
                         ::testing::Combine(::testing::ValuesIn(kToggleSequences),
                                            ::testing::Values(Where::BetweenFrames, Where::FrameCall, Where::LateCall,
                                                              Where::PhysicsStep),
                                            ::testing::Values(Toggle::Object, Toggle::Component)),
                         toggleCaseName);

}  // namespace
