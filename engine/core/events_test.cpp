/*
 * Checks the order, lifetime, snapshot and allocation behaviour of EventList and Delegate.
 * Listeners append a line to one static list, and a test compares that list with the exact calls
 * it expects after a raise. Since the list outlives a test, it must be emptied before the first
 * raise: the fixture does so in SetUp, while tests without the fixture that use it do so
 * themselves. A parameterised test runs one script of listeners against a table of changes made in
 * the middle of a raise.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/errors.h"
#include "engine/core/events.h"
#include "engine/core/lifecycle.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/case_name.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

std::vector<std::string>& heard() {
    static std::vector<std::string> h;
    return h;
}

class Listener : public Component {
    ENGINE_COMPONENT(Listener, Component)
public:
    void Hear(int v) { heard().push_back(name() + ":" + std::to_string(v)); }
    void Bound(int v) { heard().push_back("bound " + name() + ":" + std::to_string(v)); }
    void Fixed(std::string s) { heard().push_back("fixed " + s); }
};
// Bound and Fixed are reached by name string through bind and bindPassingArgument; Hear is left
// out because tests pass it as a member pointer.
ENGINE_METHODS(Listener, Bound, Fixed)

struct CoreEvents : ::testing::Test {
    // Declared first, so the world is built before the components spawned from it and outlives the
    // references and the list.
    test::World world;
    Ref<Listener> a = world.spawn<Listener>("a");
    Ref<Listener> b = world.spawn<Listener>("b");
    EventList<int> list;
    void SetUp() override { heard().clear(); }
};

// The calls mix both kinds on purpose: bound listeners are heard first although one is bound last.
// bindPassingArgument forwards the raised 5, while bind replaces it with its stored "x".
TEST_F(CoreEvents, PersistentFirstThenRuntimeInAddOrder) {
    list.add(*b, &Listener::Hear);
    list.bindPassingArgument(*a, "Bound");
    list.add([](int v) { heard().push_back("lambda:" + std::to_string(v)); });
    list.bind(*b, "Fixed", Value("x"));
    list.raise(5);
    EXPECT_EQ(heard(), (std::vector<std::string>{"bound a:5", "fixed x", "b:5", "lambda:5"}));
}

// listenerCount covers runtime listeners alone: it reads 1 beside a bound listener, then 0 after
// removeAll, yet the raise still reaches the bound one.
TEST_F(CoreEvents, RemoveAllKeepsPersistentAndRemoveThenAddLeavesOne) {
    list.bindPassingArgument(*a, "Bound");
    list.add(*b, &Listener::Hear);
    list.remove(*b, &Listener::Hear);
    list.add(*b, &Listener::Hear);
    EXPECT_EQ(list.listenerCount(), 1u);
    list.removeAll();
    EXPECT_EQ(list.listenerCount(), 0u);
    list.raise(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"bound a:1"}));
}

// One runtime owner and one bound target die before the raise, so both kinds of listener have to
// notice a dead object.
TEST_F(CoreEvents, DeadOwnersAndTargetsAreSkipped) {
    list.add(*a, &Listener::Hear);
    list.bindPassingArgument(*b, "Bound");
    destroyNow(a->object());
    destroyNow(b->object());
    list.raise(2);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(list.listenerCount(), 0u);
}

// Runtime listeners are raised over a snapshot: an addition or a removal made during a raise
// takes effect from the next raise; a listener whose owner died is never called.
struct RaiseChangeCase {
    const char* name;
    // Run by the first listener, with the list and the second listener's token.
    std::function<void(EventList<int>&, ListenerToken, Ref<Listener>)> change;
    std::vector<std::string> first, next;  // heard in the raise that changes, then in the next
};

void PrintTo(const RaiseChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangesDuringRaiseApplyToTheNextRaise : public ::testing::TestWithParam<RaiseChangeCase> {};

TEST_P(ChangesDuringRaiseApplyToTheNextRaise, Case) {
    test::World world;
    heard().clear();
    Ref<Listener> b = world.spawn<Listener>("b");
    EventList<int> list;
    ListenerToken second = 0;
    int depth = 0;
    // Captures by reference because `second` gets its token only after this listener is added, and
    // adding it first makes the change happen before the other two are reached.
    list.add([&](int) {
        heard().push_back("first");
        // The depth check keeps a nested raise from running the change again. Depth is back at 0
        // for the next top-level raise, so the change runs there too and must tolerate a token
        // already removed or a listener already destroyed.
        if (depth++ == 0) GetParam().change(list, second, b);
        --depth;
    });
    second = list.add([](int) { heard().push_back("second"); });
    list.add(*b, &Listener::Hear);
    list.raise(0);
    EXPECT_EQ(heard(), GetParam().first);
    heard().clear();
    list.raise(1);
    EXPECT_EQ(heard(), GetParam().next);
}

// The expected lists include the repeated change. In "addition" the second raise adds another
// listener, but its snapshot holds just the one from the first raise, hence a single "added". In
// the nested case raise(7) takes a new snapshot without "second", then the outer raise resumes its
// old one and still calls it.
const RaiseChangeCase kRaiseChangeCases[] = {
    {"removal", [](EventList<int>& l, ListenerToken second, Ref<Listener>) { l.remove(second); },
     {"first", "second", "b:0"}, {"first", "b:1"}},
    {"addition", [](EventList<int>& l, ListenerToken, Ref<Listener>) { l.add([](int) { heard().push_back("added"); }); },
     {"first", "second", "b:0"}, {"first", "second", "b:1", "added"}},
    {"remove all", [](EventList<int>& l, ListenerToken, Ref<Listener>) { l.removeAll(); },
     {"first", "second", "b:0"}, {}},
    {"remove then add one identity",
     [](EventList<int>& l, ListenerToken, Ref<Listener> b) {
         l.remove(*b, &Listener::Hear);
         l.add(*b, &Listener::Hear);
     },
     {"first", "second", "b:0"}, {"first", "second", "b:1"}},
    {"a raise begun after a removal no longer sees it",
     [](EventList<int>& l, ListenerToken second, Ref<Listener>) {
         l.remove(second);
         l.raise(7);
     },
     {"first", "first", "b:7", "second", "b:0"}, {"first", "first", "b:7", "b:1"}},
    {"owner destroyed: never called",
     [](EventList<int>&, ListenerToken, Ref<Listener> b) {
         // The second raise runs this again with a dead reference, so it is tested before use.
         if (b) destroyNow(b->object());
     },
     {"first", "second"}, {"first", "second"}},
};
INSTANTIATE_TEST_SUITE_P(CoreEvents, ChangesDuringRaiseApplyToTheNextRaise, ::testing::ValuesIn(kRaiseChangeCases),
                         test::caseName<RaiseChangeCase>);

TEST_F(CoreEvents, ThrowingListenerIsAnEngineErrorAndTheRestRun) {
    // The counter is not reset per test, so the check compares with its value at the start.
    const int errors = engineErrorCount();
    list.add([](int) { throw std::runtime_error("bad"); });
    list.add(*a, &Listener::Hear);
    list.raise(3);
    EXPECT_EQ(engineErrorCount(), errors + 1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"a:3"}));
}

// Button clicks and slider changes raise every frame they happen: the raise itself must not
// allocate, even for member listeners whose callable is too big to be stored inline.
TEST_F(CoreEvents, RaisingRuntimeListenersAllocatesNothing) {
    int calls = 0;
    EventList<> clicked;
    struct Counter {
        int* calls = nullptr;
        void Count() { ++*calls; }
    };
    Counter counter;
    counter.calls = &calls;
    clicked.add(counter, &Counter::Count);
    clicked.add([&calls] { ++calls; });
    // One raise before counting starts, so that work done just on the first raise is not measured.
    // It also explains the total: 11 raises of 2 listeners give 22 calls.
    clicked.raise();
    test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) clicked.raise();
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(calls, 22);
}

// The target here is the object itself rather than a component, and the stored false is the
// argument of a call raised with none.
TEST_F(CoreEvents, ObjectTargetsOfferSetActive) {
    EventList<> onOpen;
    onOpen.bind(a->object(), "setActive", Value(false));
    onOpen.raise();
    EXPECT_FALSE(a->object().activeSelf());
}

TEST(CoreDelegates, SnapshotCopiesDuplicatesAndRemoveDropsTheLast) {
    test::World world;
    heard().clear();
    auto a = world.spawn<Listener>("a");
    Delegate<int> d;
    d.add(*a, &Listener::Hear);
    d.add(*a, &Listener::Hear);
    // The copy is taken while both entries are present, so the later remove must leave it alone: d
    // calls once and the snapshot twice.
    Delegate<int> snapshot = d;
    d.remove(*a, &Listener::Hear);
    d.raise(1);
    snapshot.raise(2);
    EXPECT_EQ(heard(), (std::vector<std::string>{"a:1", "a:2", "a:2"}));
    d.clear();
    EXPECT_TRUE(d.empty());
}

// The rewarded-video slot hands its delegate to the ads core as a value and raises it from the
// SDK's callback: a raise must neither allocate nor see changes the listeners make meanwhile.
TEST(CoreDelegates, RaisingAllocatesNothing) {
    int calls = 0;
    struct Counter {
        int* calls = nullptr;
        void Count(int) { ++*calls; }
    };
    Counter counter;
    counter.calls = &calls;
    Delegate<int> d;
    d.add(counter, &Counter::Count);
    d.add([&calls](int) { ++calls; });
    // Copied before counting starts, so only raising is measured. Ten rounds of two delegates with
    // two listeners make 40 calls.
    const Delegate<int> copy = d;
    test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) {
        d.raise(i);
        copy.raise(i);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(calls, 40);
}

TEST(CoreDelegates, ChangesDuringARaiseApplyToTheNextRaise) {
    std::vector<std::string> ran;
    Delegate<int> d;
    ListenerToken second = 0;
    d.add([&](int v) {
        ran.push_back("first " + std::to_string(v));
        // Limits the change to the first raise; otherwise raise(2) would add another "third"
        // listener.
        if (v != 1) return;
        d.remove(second);
        d.add([&](int w) { ran.push_back("third " + std::to_string(w)); });
    });
    second = d.add([&](int v) { ran.push_back("second " + std::to_string(v)); });
    d.raise(1);
    d.raise(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "second 1", "first 2", "third 2"}));
}

}  // namespace
