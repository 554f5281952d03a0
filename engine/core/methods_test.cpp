/*
 * Tests reaching component methods and fields by name: delayed and repeating calls, and messages
 * sent to one object, upwards or downwards. Two components publish their methods and write the
 * calls they get into a list; table rows drive a world and compare that list with the expected
 * one. Expected frame numbers follow from frames of 1/60 s with the first at time 0, so a call due
 * at t seconds lands on frame 60t + 1: 0.05 s on frame 4, 0.1 s on frame 7.
 */
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/time.h"
#include "engine/testing/case_name.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Records every call of its published methods with the frame it happened in.
class Receiver : public Component {
    ENGINE_COMPONENT(Receiver, Component)

public:
    std::vector<std::string> calls;
    float damage = 0.0f;
    void Ping() { calls.push_back("Ping@" + std::to_string(frameCount())); }
    void Pong() { calls.push_back("Pong@" + std::to_string(frameCount())); }
    void Damage(float amount) {
        damage += amount;
        calls.push_back("Damage");
    }
    int Count() const { return static_cast<int>(calls.size()); }
    // Logs after scheduling: had a delay of 0 run the call at once, Ping would stand before
    // "scheduled" in the list.
    void LaterFromInside() {
        callLater("Ping", 0.0f);
        calls.push_back("scheduled");
    }
};
ENGINE_METHODS(Receiver, Ping, Pong, Damage, LaterFromInside, Count)
ENGINE_FIELDS(Receiver, damage)

class LoudReceiver : public Receiver {
    ENGINE_COMPONENT(LoudReceiver, Receiver)
public:
    // Not virtual, so a plain call through a Receiver reference would pick the base version.
    // Publishing the name again for this type is what lets a call by name reach it, while Pong and
    // Damage still come from the base.
    void Ping() { calls.push_back("LoudPing"); }
};
ENGINE_METHODS(LoudReceiver, Ping)

struct CallCase {
    const char* name;
    std::function<void(test::World&, Receiver&)> run;
    std::vector<std::string> expected;
};

class DelayedCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(DelayedCalls, FireAsExpected) {
    test::World world;
    auto object = world.spawnObject("R");
    auto& r = object->add<Receiver>();
    Ref<Receiver> ref = r.self();
    GetParam().run(world, r);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->calls, GetParam().expected);
}

const CallCase kCallCases[] = {
    {"delay 0 runs next frame, never inside the caller",
     [](test::World& w, Receiver& r) {
         r.LaterFromInside();
         w.runFrames(2);
     },
     {"scheduled", "Ping@1"}},
    {"negative delay runs next frame", [](test::World& w, Receiver& r) { r.callLater("Ping", -1.0f); w.runFrames(3); },
     {"Ping@1"}},
    {"two of one name both fire in due order",
     [](test::World& w, Receiver& r) {
         // Both 0.1 s calls are due on frame 7 and run in the order they were scheduled, Pong
         // first. The 0.05 s call was scheduled last but is due on frame 4.
         r.callLater("Pong", 0.1f);
         r.callLater("Ping", 0.1f);
         r.callLater("Ping", 0.05f);
         w.runFrames(10);
     },
     {"Ping@4", "Pong@7", "Ping@7"}},
    {"cancel by name",
     [](test::World& w, Receiver& r) {
         r.callLater("Ping", 0.1f);
         r.callLater("Pong", 0.1f);
         r.cancelCalls("Ping");
         // Checked before any frame runs: the cancel takes effect at once and leaves calls of
         // other names alone.
         EXPECT_FALSE(r.isPending("Ping"));
         EXPECT_TRUE(r.isPending("Pong"));
         w.runFrames(10);
     },
     {"Pong@7"}},
    {"cancel all",
     [](test::World& w, Receiver& r) {
         r.callLater("Ping", 0.1f);
         r.callRepeating("Pong", 0.0f, 0.1f);
         r.cancelCalls();
         w.runFrames(10);
     },
     {}},
    {"fires on an inactive object",
     [](test::World& w, Receiver& r) {
         r.callLater("Ping", 0.0f);
         r.object().setActive(false);
         w.runFrames(2);
     },
     {"Ping@1"}},
    {"fires on a disabled component",
     [](test::World& w, Receiver& r) {
         r.callLater("Ping", 0.0f);
         r.setEnabled(false);
         w.runFrames(2);
     },
     {"Ping@1"}},
    {"never at scale 0 when delayed",
     [](test::World& w, Receiver& r) {
         // Scaled time stands still, so the 0.1 s call does not come due in 20 frames, while a
         // delay of 0 needs no time to pass and still runs on frame 1.
         setTimeScale(0.0f);
         r.callLater("Ping", 0.1f);
         r.callLater("Pong", 0.0f);
         w.runFrames(20);
     },
     {"Pong@1"}},
    {"repeating faster than the frame fires once per frame",
     [](test::World& w, Receiver& r) {
         // More than 16 periods fit in one 1/60 s frame, but the missed repeats are not made up
         // for: 4 frames give 4 calls.
         r.callRepeating("Ping", 0.0f, 0.001f);
         w.runFrames(4);
     },
     {"Ping@1", "Ping@2", "Ping@3", "Ping@4"}},
    {"repeating with a period of 0 calls once",
     [](test::World& w, Receiver& r) {
         r.callRepeating("Ping", 0.0f, 0.0f);
         w.runFrames(4);
     },
     {"Ping@1"}},
};
INSTANTIATE_TEST_SUITE_P(CoreCalls, DelayedCalls, ::testing::ValuesIn(kCallCases), test::caseName<CallCase>);

TEST(CoreCalls, DieWithTheComponentAndMissingMethodIsAnEngineError) {
    test::World world;
    auto r = world.spawn<Receiver>("R");
    r->callLater("Ping", 0.1f);
    // The destroy takes effect at the end of frame 1, well before the call falls due on frame 7.
    destroy(*r);
    world.runFrames(10);
    EXPECT_FALSE(r);

    auto other = world.spawn<Receiver>("Other");
    // The count may already be above zero, so the test compares the difference. It is read again
    // after two frames, so a second report of the same mistake would fail.
    const int errors = engineErrorCount();
    other->callLater("Missing", 0.0f);
    world.runFrames(2);
    EXPECT_EQ(engineErrorCount(), errors + 1);
}

struct MessageCase {
    const char* name;
    const char* method;
    Value argument;
    bool required;
    int sendHow;  // 0 own object, 1 upwards from the child, 2 down from the root
    std::function<void(SceneObject& root, SceneObject& child)> prepare;
    std::vector<std::string> rootCalls, childCalls;
    int errorLines;
};

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, ReachTheRightReceivers) {
    const MessageCase& c = GetParam();
    test::World world;
    auto root = world.spawnObject("Root");
    auto child = SceneObject::create("Child", *root);
    auto& r = root->add<Receiver>();
    auto& k = child->add<LoudReceiver>();
    if (c.prepare) c.prepare(*root, *child);
    // Starts after prepare, so that errors logged by the setup are not counted.
    LogCapture capture;
    if (c.sendHow == 0) message(*child, c.method, c.argument, c.required);
    if (c.sendHow == 1) messageUp(*child, c.method, c.argument, c.required);
    if (c.sendHow == 2) messageDown(*root, c.method, c.argument, c.required);
    // Cuts off the frame number: Pong@5 becomes Pong. Entries without an @ stay whole, since find
    // gives npos and substr then takes everything.
    for (auto& s : r.calls) s = s.substr(0, s.find('@'));
    for (auto& s : k.calls) s = s.substr(0, s.find('@'));
    EXPECT_EQ(r.calls, c.rootCalls);
    EXPECT_EQ(k.calls, c.childCalls);
    EXPECT_EQ(capture.count(LogLevel::Error), c.errorLines);
}

// The whole number 3 is accepted for the float parameter of Damage, but a string is not, and logs
// an error even with required off. A required message without a receiver logs one error in total,
// not one per object. An inactive object gets no message, a disabled component does.
const MessageCase kMessageCases[] = {
    {"own object, derived override", "Ping", {}, false, 0, nullptr, {}, {"LoudPing"}, 0},
    {"upwards", "Pong", {}, false, 1, nullptr, {"Pong"}, {"Pong"}, 0},
    {"down", "Damage", Value(3), false, 2, nullptr, {"Damage"}, {"Damage"}, 0},
    {"inactive target gets nothing", "Ping", {}, true, 0, [](SceneObject&, SceneObject& ch) { ch.setActive(false); },
     {}, {}, 1},
    {"disabled component still receives", "Ping", {}, false, 0,
     [](SceneObject&, SceneObject& ch) { ch.find<Receiver>()->setEnabled(false); }, {}, {"LoudPing"}, 0},
    {"receiver required", "Nobody", {}, true, 2, nullptr, {}, {}, 1},
    {"argument mismatch is not called", "Damage", Value("lots"), false, 0, nullptr, {}, {}, 1},
};
INSTANTIATE_TEST_SUITE_P(CoreMessages, Messages, ::testing::ValuesIn(kMessageCases), test::caseName<MessageCase>);

TEST(CoreMessages, FieldsByNameChainToTheBase) {
    test::World world;
    auto k = world.spawn<LoudReceiver>("K");
    // LoudReceiver publishes no fields of its own, so the lookup has to go on to its base.
    EXPECT_TRUE(setFloat(*k, "damage", 4.5f));
    EXPECT_EQ(getFloat(*k, "damage"), 4.5f);
    EXPECT_EQ(getInt(*k, "damage"), std::nullopt);  // another kind
    EXPECT_EQ(getFloat(*k, "missing"), std::nullopt);
}

}  // namespace
