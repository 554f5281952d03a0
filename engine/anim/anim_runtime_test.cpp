/*
 * Checks AnimatorRuntime and the parsers around it by building small controllers from JSON text
 * and comparing the results with numbers worked out by hand. Clip text goes into a ClipLibrary,
 * controllerFrom parses a controller against that library, and bind hands the definition to a
 * runtime. A test then sets parameters, calls advance and reads back states, events, curve values
 * or root motion; a parameter has to be set before the advance that should see it. Rows that
 * describe successive frames share one runtime, so parameters and state times carry over and the
 * rows cannot be reordered. The damping, validation and curve tests at the edges call the helper
 * functions directly.
 */
#include "engine/anim/anim_runtime.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/damping.h"

namespace engine {
namespace {

// Clips every case can name. Lengths are binary fractions so time sums stay exact.
ClipLibrary standardClips() {
    ClipLibrary lib;
    std::string err;
    const char* const clips[][2] = {
        {"Idle", R"({"length":1,"loop":true})"},
        {"Run", R"({"length":0.5,"loop":true})"},
        {"Shoot", R"({"length":1,"loop":false})"},
        {"Hit", R"({"length":0.5,"loop":false})"},
    };
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A clip that
    // fails to parse is reported with its error text, and the loop goes on to the rest.
    for (const auto& c : clips) EXPECT_TRUE(lib.addJson(c[0], c[1], err)) << err;
    return lib;
}

// Takes the library by value, so a test can pass its own without losing it, and that copy is gone
// once the call is over: the returned definition has to keep what it needs of the clips. A parse
// failure is recorded but still returns null, which then reaches bind in the calling test.
std::shared_ptr<const AnimControllerDef> controllerFrom(const std::string& json, ClipLibrary lib = standardClips()) {
    std::string err;
    auto def = parseController("Test", json, lib, err);
    EXPECT_TRUE(def) << err;
    return def;
}

// A per-frame command: "fire Go", "float SPD 0.6", "int Mode 2", "bool On 1", or "" for none.
void apply(AnimatorRuntime& rt, const std::string& command) {
    if (command.empty()) return;
    std::istringstream in(command);
    std::string verb, name;
    // The zero matters for "fire Go": the stream is already at its end after the name, so the
    // third read fails and leaves v as it was.
    float v = 0.0f;
    in >> verb >> name >> v;
    const int p = rt.parameterIndex(name);
    // Starting from Unknown makes a misspelled verb fail the assertion below, because none of the
    // branches then replaces it.
    AnimSetResult r = AnimSetResult::Unknown;
    if (verb == "fire") r = rt.fire(p);
    if (verb == "float") r = rt.setFloat(p, v);
    if (verb == "int") r = rt.setInt(p, static_cast<int>(v));
    if (verb == "bool") r = rt.setBool(p, v != 0.0f);
    // A failing ASSERT leaves this helper only; the calling test records the failure and carries
    // on with its advance.
    ASSERT_EQ(r, AnimSetResult::Ok) << command;
}

struct Frame {
    std::string command;   // applied before the frame's advance
    const char* state;     // current state after the advance
    // Time as a fraction of the clip's length. A looping state keeps counting past 1, so 1.125
    // means one full loop and an eighth of the next.
    float nt;
    // Already false on the frame in which a blend completes, because the target has become the
    // current state by then.
    bool inTransition;
};

struct TransitionCase {
    const char* name;
    std::string controller;
    std::vector<Frame> frames;
};

// Builds the text of a controller with a single layer. The first three arguments are the insides
// of JSON arrays, so several objects need commas between them, and an empty string gives an empty
// array.
std::string twoLayerless(const std::string& params, const std::string& states, const std::string& transitions,
                         const char* defaultState = "Idle") {
    return R"({"parameters":[)" + params + R"(],"layers":[{"name":"Base","defaultState":")" + defaultState +
           R"(","states":[)" + states + R"(],"transitions":[)" + transitions + "]}]}";
}

// States share their names with the clips they play. A case that needs a different speed or
// parameter writes its own state list instead.
const std::string kStates =
    R"({"name":"Idle","clip":"Idle"},{"name":"Run","clip":"Run"},{"name":"Shoot","clip":"Shoot"},{"name":"Hit","clip":"Hit"})";

// Plays each case frame by frame on its own runtime. The expected state is the one after the
// advance, so a transition without a duration shows its target in the same frame, at time 0: the
// rest of that frame's dt is not given to the new state.
TEST(AnimTransitions, FollowTheControllerFrameByFrame) {
    // An eighth of a second moves the one-second clips by 0.125 and the half-second Run by 0.25
    // per frame.
    const float dt = 0.125f;
    // Some rows by number. Exit time 0.65 is still ahead at 0.625, so Shoot leaves on the next
    // step, which would reach 0.75. With exit time 0.5 on looping Idle, On is set at 1.125 and the
    // change comes when 1.5 is reached, half way through the second loop. A 0.25 s blend starts at
    // weight 0, stands at one half a frame later and ends on the third frame, where Run has played
    // two steps of 0.25 and reads 0.5. Speed 1.6 gives 0.125 * 1.6 = 0.2, then 0.1 more once Mul
    // is 0.5.
    const std::vector<TransitionCase> cases = {
        {"trigger consumed by an instant transition",
         twoLayerless(R"({"name":"Go","kind":"trigger"})", kStates,
                      R"({"from":"Idle","to":"Shoot","conditions":[{"parameter":"Go"}]})"),
         {{"", "Idle", 0.125f, false}, {"fire Go", "Shoot", 0.0f, false}, {"", "Shoot", 0.125f, false}}},
        {"trigger waits for the exit time, then is consumed",
         twoLayerless(R"({"name":"Go","kind":"trigger"})", kStates,
                      R"({"from":"Idle","to":"Shoot","conditions":[{"parameter":"Go"}],"hasExitTime":true,"exitTime":0.5},
                         {"from":"Shoot","to":"Idle","conditions":[{"parameter":"Go"}]})"),
         {{"fire Go", "Idle", 0.125f, false},
          {"", "Idle", 0.25f, false},
          {"", "Idle", 0.375f, false},
          {"", "Shoot", 0.0f, false},
          {"", "Shoot", 0.125f, false}}},
        {"exit time 0.65 without conditions",
         twoLayerless("", kStates, R"({"from":"Shoot","to":"Idle","hasExitTime":true,"exitTime":0.65})", "Shoot"),
         {{"", "Shoot", 0.125f, false},
          {"", "Shoot", 0.25f, false},
          {"", "Shoot", 0.375f, false},
          {"", "Shoot", 0.5f, false},
          {"", "Shoot", 0.625f, false},
          {"", "Idle", 0.0f, false}}},
        {"exit time 1.0 waits for the clip's end",
         twoLayerless("", kStates, R"({"from":"Shoot","to":"Idle","hasExitTime":true,"exitTime":1.0})", "Shoot"),
         {{"", "Shoot", 0.125f, false},
          {"", "Shoot", 0.25f, false},
          {"", "Shoot", 0.375f, false},
          {"", "Shoot", 0.5f, false},
          {"", "Shoot", 0.625f, false},
          {"", "Shoot", 0.75f, false},
          {"", "Shoot", 0.875f, false},
          {"", "Idle", 0.0f, false}}},
        {"looping exit time uses the fraction of the current loop",
         twoLayerless(R"({"name":"On","kind":"bool"})", kStates,
                      R"({"from":"Idle","to":"Run","conditions":[{"parameter":"On","mode":"true"}],"hasExitTime":true,"exitTime":0.5})"),
         {{"", "Idle", 0.125f, false}, {"", "Idle", 0.25f, false}, {"", "Idle", 0.375f, false},
          {"", "Idle", 0.5f, false},   {"", "Idle", 0.625f, false}, {"", "Idle", 0.75f, false},
          {"", "Idle", 0.875f, false}, {"", "Idle", 1.0f, false},   {"bool On 1", "Idle", 1.125f, false},
          {"", "Idle", 1.25f, false},  {"", "Idle", 1.375f, false}, {"", "Run", 0.0f, false}}},
        {"duration 0.25 s blends for two frames",
         twoLayerless(R"({"name":"Go","kind":"trigger"})", kStates,
                      R"({"from":"Idle","to":"Run","conditions":[{"parameter":"Go"}],"duration":0.25})"),
         {{"fire Go", "Idle", 0.125f, true}, {"", "Idle", 0.25f, true}, {"", "Run", 0.5f, false}}},
        {"Any transitions win over the state's own",
         twoLayerless(R"({"name":"Go","kind":"trigger"},{"name":"Hurt","kind":"trigger"})", kStates,
                      R"({"from":"Idle","to":"Run","conditions":[{"parameter":"Go"}]},
                         {"from":"Any","to":"Hit","conditions":[{"parameter":"Hurt"}]})"),
         {{"fire Go", "Run", 0.0f, false}, {"fire Hurt", "Hit", 0.0f, false}, {"", "Hit", 0.25f, false}}},
        {"a running transition is not interrupted; the trigger waits",
         twoLayerless(R"({"name":"Go","kind":"trigger"},{"name":"Hurt","kind":"trigger"})", kStates,
                      R"({"from":"Idle","to":"Run","conditions":[{"parameter":"Go"}],"duration":0.25},
                         {"from":"Any","to":"Hit","conditions":[{"parameter":"Hurt"}]})"),
         {{"fire Go", "Idle", 0.125f, true},
          {"fire Hurt", "Idle", 0.25f, true},
          {"", "Run", 0.5f, false},
          {"", "Hit", 0.0f, false}}},
        {"int, float and bool conditions must all hold",
         twoLayerless(R"({"name":"Mode","kind":"int"},{"name":"SPD","kind":"float"},{"name":"On","kind":"bool"})", kStates,
                      R"({"from":"Idle","to":"Run","conditions":[{"parameter":"Mode","mode":"equals","value":2},
                            {"parameter":"SPD","mode":"greater","value":0.5},{"parameter":"On","mode":"true"}]},
                         {"from":"Run","to":"Idle","conditions":[{"parameter":"SPD","mode":"less","value":0.1}]},
                         {"from":"Idle","to":"Hit","conditions":[{"parameter":"Mode","mode":"notEquals","value":2},
                            {"parameter":"On","mode":"false"}]})"),
         {{"int Mode 2", "Idle", 0.125f, false},
          {"float SPD 0.6", "Idle", 0.25f, false},
          {"bool On 1", "Run", 0.0f, false},
          {"float SPD 0.05", "Idle", 0.0f, false},
          {"bool On 0", "Idle", 0.125f, false},
          {"int Mode 1", "Hit", 0.0f, false}}},
        {"state speed 1.6 times its speed parameter",
         twoLayerless(R"({"name":"Mul","kind":"float","default":1})",
                      R"({"name":"Idle","clip":"Idle","speed":1.6,"speedParameter":"Mul"})", ""),
         {{"", "Idle", 0.2f, false}, {"float Mul 0.5", "Idle", 0.3f, false}, {"float Mul 0", "Idle", 0.3f, false}}},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorRuntime rt;
        rt.bind(controllerFrom(c.controller));
        // A failed parse would leave no controller here. Stopping avoids reading a state that does
        // not exist, at the price of skipping the remaining cases.
        ASSERT_TRUE(rt.controller());
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            const Frame& fr = c.frames[f];
            // Applied ahead of advance so that the transitions checked in this very frame see the
            // new value.
            apply(rt, fr.command);
            rt.advance(dt);
            const AnimStateView cur = rt.currentState(0);
            EXPECT_EQ(cur.state->name, fr.state);
            EXPECT_NEAR(cur.normalizedTime, fr.nt, 1e-5f);
            EXPECT_EQ(rt.inTransition(0), fr.inTransition);
        }
    }
}

// The bool holds the transition back while the trigger is set, which separates a trigger that is
// waiting from one that has been used up.
TEST(AnimTransitions, TriggerStaysSetUntilConsumedOrCleared) {
    AnimatorRuntime rt;
    rt.bind(controllerFrom(twoLayerless(R"({"name":"Go","kind":"trigger"},{"name":"Block","kind":"bool"})", kStates,
                                        R"({"from":"Idle","to":"Run","conditions":[{"parameter":"Go"},
                                            {"parameter":"Block","mode":"false"}]})")));
    const int go = rt.parameterIndex("Go");
    rt.setBool(rt.parameterIndex("Block"), true);
    rt.fire(go);
    // Five steps make 0.625 s with Block true. Failing conditions must leave the trigger alone, so
    // it still reads 1 afterwards.
    for (int i = 0; i < 5; ++i) rt.advance(0.125f);
    EXPECT_EQ(rt.value(go), 1.0f);
    EXPECT_EQ(rt.clearTrigger(go), AnimSetResult::Ok);
    rt.setBool(rt.parameterIndex("Block"), false);
    // Nothing blocks the transition any more, so a trigger that had survived clearTrigger would
    // move the layer to Run here.
    rt.advance(0.125f);
    EXPECT_EQ(rt.currentState(0).state->name, "Idle");
}

TEST(AnimParameters, KindMismatchAndUnknownNamesChangeNothing) {
    AnimatorRuntime rt;
    // Both defaults differ from zero, so an unchanged value can be told from one that was reset to
    // 0.
    rt.bind(controllerFrom(twoLayerless(R"({"name":"SPD","kind":"float","default":0.25},{"name":"Mode","kind":"int","default":3})",
                                        kStates, "")));
    const int spd = rt.parameterIndex("SPD");
    // The name and hash overloads must agree, since callers may store the hash and look up the
    // index later.
    EXPECT_EQ(rt.parameterIndex(animNameHash("SPD")), spd);
    EXPECT_EQ(rt.setInt(spd, 4), AnimSetResult::WrongKind);
    EXPECT_EQ(rt.fire(rt.parameterIndex("Mode")), AnimSetResult::WrongKind);
    // The failed lookup's result is passed straight on: the setters must answer Unknown for it, so
    // callers need not test the index first.
    EXPECT_EQ(rt.setFloat(rt.parameterIndex("Nope"), 1.0f), AnimSetResult::Unknown);
    EXPECT_EQ(rt.value(spd), 0.25f);
    EXPECT_EQ(rt.value(rt.parameterIndex("Mode")), 3.0f);
    // Reading with an invalid index gives 0 and must not touch the value array.
    EXPECT_EQ(rt.value(-1), 0.0f);
}

// ---------------------------------------------------------------- events

struct EventCase {
    const char* name;
    const char* clipJson;       // the clip "E" played by the default state
    // A negative number is a marker and not a weight. Zero is a real weight and has its own case.
    float layerWeight;          // the event clip plays on layer 1 when >= 0, else on the base layer
    float dt;
    int frames;
    // Needs an entry for every frame played, because the loop indexes it by frame number.
    std::vector<int> firesPerFrame;
};

// Counts the events of each frame separately, so a late, doubled or missing event shows up in the
// frame where it happens.
TEST(AnimEvents, FireWhenTheirTimeIsCrossed) {
    // A frame's range leaves out its start and includes its end: in the last case the step from
    // 0.25 to 0.5 fires and the step from 0.5 to 0.75 does not. Entering a state is the exception,
    // which lets an event at 0 fire once. With dt 2 on a one-second loop, the first frame crosses
    // 0.5 and 1.5 and the second 2.5 and 3.5. The 50 s frame crosses fifty times, and the limit of
    // four cuts that down.
    const std::vector<EventCase> cases = {
        {"t = 0 fires on entry only", R"({"length":1,"loop":false,"events":[{"time":0,"method":"Spawned"}]})", -1, 0.25f, 3,
         {1, 0, 0}},
        {"t = 1 on a non-looping state fires at the end", R"({"length":1,"events":[{"time":1,"method":"End"}]})", -1, 0.25f, 6,
         {0, 0, 0, 1, 0, 0}},
        {"a looping state crosses two loops in one frame", R"({"length":1,"loop":true,"events":[{"time":0.5,"method":"Step"}]})",
         -1, 2.0f, 2, {2, 2}},
        {"a huge frame fires at most four loops", R"({"length":1,"loop":true,"events":[{"time":0.5,"method":"Step"}]})", -1,
         50.0f, 1, {4}},
        {"a layer at weight 0 fires nothing", R"({"length":1,"loop":true,"events":[{"time":0.5,"method":"Step"}]})", 0.0f, 0.25f,
         4, {0, 0, 0, 0}},
        {"a layer above weight 0 fires", R"({"length":1,"loop":true,"events":[{"time":0.5,"method":"Step"}]})", 0.1f, 0.25f, 4,
         {0, 1, 0, 0}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipLibrary lib = standardClips();
        std::string err;
        ASSERT_TRUE(lib.addJson("E", c.clipJson, err)) << err;
        std::string json;
        // In the two-layer form the base plays Idle, which has no events, so whatever is counted
        // must come from the upper layer.
        if (c.layerWeight < 0)
            json = R"({"layers":[{"name":"Base","states":[{"name":"S","clip":"E"}]}]})";
        else
            json = R"({"layers":[{"name":"Base","states":[{"name":"Idle","clip":"Idle"}]},
                   {"name":"Upper","weight":)" + std::to_string(c.layerWeight) + R"(,"states":[{"name":"S","clip":"E"}]}]})";
        AnimatorRuntime rt;
        rt.bind(controllerFrom(json, lib));
        for (int f = 0; f < c.frames; ++f) {
            rt.advance(c.dt);
            EXPECT_EQ(static_cast<int>(rt.firedEvents().size()), c.firesPerFrame[static_cast<std::size_t>(f)])
                << "frame " << f + 1;
        }
    }
}

// Roar plays on the base layer and is the starting state because it is listed first; Step loops on
// a second layer. Both have a boundary on frame 60, where the rounding of the summed time could
// push it to frame 61.
TEST(AnimEvents, SixtyFrameStepsReachTheEndOnTheSixtiethFrame) {
    // 60 steps of 1/60 s sum to slightly less than 1 in floats; the end must still be on time.
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("Roar", R"({"length":1,"events":[{"time":1,"method":"OnRoared"}]})", err));
    ASSERT_TRUE(lib.addJson("Step", R"({"length":1,"loop":true,"events":[{"time":0,"method":"Left"}]})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"layers":[{"name":"Base","states":[{"name":"Roar","clip":"Roar"},{"name":"Idle","clip":"Idle"}],
        "transitions":[{"from":"Roar","to":"Idle","hasExitTime":true,"exitTime":1}]},
        {"name":"Feet","weight":1,"states":[{"name":"Step","clip":"Step"}]}]})",
                           lib));
    std::vector<int> roars, steps;
    // 130 frames go past the second loop boundary at 120 and stop well before the third at 180, so
    // a boundary fired twice would also be caught.
    for (int f = 1; f <= 130; ++f) {
        rt.advance(1.0f / 60.0f);
        // The two layers report into one list, so the method name decides which record gets the
        // frame number.
        for (const AnimFiredEvent& e : rt.firedEvents()) (e.event->method == "OnRoared" ? roars : steps).push_back(f);
        // The exit at time 1 happens in the same frame as the event at time 1. Both must take
        // effect: the event fires and the layer is already in Idle.
        if (f == 60) {
            EXPECT_TRUE(rt.currentState(0).isName("Idle"));
        }
    }
    // The braces make a vector holding the single value 60; parentheses would make sixty zeros.
    EXPECT_EQ(roars, std::vector<int>{60});
    EXPECT_EQ(steps, (std::vector<int>{1, 60, 120}));   // entry, then each loop once
}

// During a blend both clips advance, and their events share one list that has to be ordered by
// when in the frame they were crossed, not by state.
TEST(AnimEvents, BothStatesOfATransitionFireInTimeOrder) {
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("A", R"({"length":1,"loop":true,"events":[{"time":0.3,"method":"FromA"}]})", err));
    ASSERT_TRUE(lib.addJson("B", R"({"length":1,"loop":true,"events":[{"time":0,"method":"EnterB"},
        {"time":0.1,"method":"FromB","int":7}]})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"Go","kind":"trigger"}],"layers":[{"name":"Base",
        "states":[{"name":"A","clip":"A"},{"name":"B","clip":"B"}],
        "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"Go"}],"duration":1}]}]})",
                           lib));
    rt.advance(0.25f);   // A at 0.25
    EXPECT_TRUE(rt.firedEvents().empty());
    rt.fire(rt.parameterIndex("Go"));
    // A step of zero length still checks transitions. A stays at 0.25, which keeps the numbers of
    // the next step simple.
    rt.advance(0.0f);   // the transition starts: B enters and fires its t = 0 event
    ASSERT_EQ(rt.firedEvents().size(), 1u);
    EXPECT_EQ(rt.firedEvents()[0].event->method, "EnterB");
    rt.advance(0.125f);   // A 0.25 -> 0.375 crosses 0.3 at 40 %; B 0 -> 0.125 crosses 0.1 at 80 %
    // A's event lies at (0.3 - 0.25) / 0.125 = 0.4 of the frame and B's at 0.1 / 0.125 = 0.8, so A
    // comes first. A count of two also shows that the entry event at 0 is not fired again.
    ASSERT_EQ(rt.firedEvents().size(), 2u);
    EXPECT_EQ(rt.firedEvents()[0].event->method, "FromA");
    EXPECT_EQ(rt.firedEvents()[1].event->method, "FromB");
    EXPECT_EQ(rt.firedEvents()[1].event->arg.kind, EventArg::Kind::Int);
    EXPECT_EQ(rt.firedEvents()[1].event->arg.intValue, 7);
}

// ---------------------------------------------------------------- curves

TEST(AnimCurves, BlendOverTransitionsLayersAndDefaults) {
    // Low and High differ in which curves they have, so the test covers a curve missing on one
    // side of a blend as well as one missing from a layer.
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("Low", R"({"length":1,"loop":true,"curves":{"FireFree":[[0,0]],"ColY":[[0,0]]}})", err));
    ASSERT_TRUE(lib.addJson("High", R"({"length":1,"loop":true,"curves":{"FireFree":[[0,1]]}})", err));
    ASSERT_TRUE(lib.addJson("Ramp", R"({"length":1,"loop":false,"curves":{"ColY":[[0,0],[0.5,2],[1,2]]}})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"Go","kind":"trigger"},{"name":"FireFree","kind":"float"},
        {"name":"ColY","kind":"float","default":0.5}],
        "layers":[{"name":"Base","states":[{"name":"Low","clip":"Low"},{"name":"High","clip":"High"}],
          "transitions":[{"from":"Low","to":"High","conditions":[{"parameter":"Go"}],"duration":0.5}]},
          {"name":"Over","weight":0.5,"states":[{"name":"Ramp","clip":"Ramp"}]}]})",
                           lib));
    const int fireFree = rt.parameterIndex("FireFree");
    const int colY = rt.parameterIndex("ColY");
    // A parameter that shares its name with a curve is driven by it from bind on. Setting it by
    // hand is refused, since the next advance would overwrite the value.
    EXPECT_TRUE(rt.isCurveDriven(fireFree));
    EXPECT_EQ(rt.setFloat(fireFree, 0.9f), AnimSetResult::CurveDriven);

    struct Row {
        const char* step;
        float fireFree, colY;
    };
    // FireFree: the base blend 0 -> 1, halved by the 0.5-weight layer whose clip lacks the curve
    // and so contributes the default 0.
    // ColY: base Low writes 0, the override layer ramps 0 -> 2 by nt 0.5. After the transition,
    // High lacks ColY and contributes its default 0.5.
    const Row rows[] = {
        {"Low, ramp at 0.125", 0.0f, 0.5f * 0.5f},
        {"blend 0.25", 0.5f * 0.25f, 0.5f * 0.5f * 0.25f + 0.5f * 1.0f},
        {"blend 0.5", 0.5f * 0.5f, 0.5f * 0.5f * 0.5f + 0.5f * 1.5f},
        {"blend 0.75", 0.5f * 0.75f, 0.5f * 0.5f * 0.75f + 0.5f * 2.0f},
        {"High, ramp held", 0.5f, 0.5f * 0.5f + 0.5f * 2.0f},
    };
    rt.fire(rt.parameterIndex("Go"));   // the blend starts in the first frame, at weight 0
    // Each step adds 0.125 / 0.5 = 0.25 to the blend weight.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].step);
        rt.advance(0.125f);
        EXPECT_NEAR(rt.value(fireFree), rows[i].fireFree, 1e-5f);
        // Second row: the base mixes Low's 0 and the default 0.5 at weight 0.25 into 0.125, and
        // the layer halves that to 0.0625. The ramp stands at 1 when its time is 0.25 and adds
        // 0.5, which gives 0.5625.
        EXPECT_NEAR(rt.value(colY), rows[i].colY, 1e-5f);
    }
}

// A curve name that matches no parameter still gets a target. Its value is read through
// targetValue, and its fallback is supplied from outside.
TEST(AnimCurves, NonParameterTargetsUseTheOwnersDefault) {
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("Bob", R"({"length":1,"loop":true,"curves":{"Cam:CamAndWeapAnims.camPosAnim.y":[[0,0],[0.5,1],[1,0]]}})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"Bob","kind":"bool"}],"layers":[{"name":"Base",
        "states":[{"name":"Still","clip":"Idle"},{"name":"Bob","clip":"Bob"}],
        "transitions":[{"from":"Still","to":"Bob","conditions":[{"parameter":"Bob"}]}]}]})",
                           lib));
    const int t = rt.targetIndex("Cam:CamAndWeapAnims.camPosAnim.y");
    // Must stop on -1, because targetParameter and targetValue index their vectors without a range
    // check.
    ASSERT_GE(t, 0);
    EXPECT_EQ(rt.targetParameter(t), -1);
    // Seven lies outside the curve's range of 0 to 1, so the default cannot be mistaken for a
    // curve value.
    rt.setTargetDefault(t, 7.0f);
    rt.advance(0.25f);
    // The clip of the state Still has no such curve, so the target shows the default unmixed.
    EXPECT_EQ(rt.targetValue(t), 7.0f);
    rt.setBool(rt.parameterIndex("Bob"), true);
    rt.advance(0.25f);   // enters Bob at 0
    rt.advance(0.25f);
    // At 0.25 the curve is half way from 0 to its peak of 1 at 0.5. The default has no share left,
    // because the transition had no duration.
    EXPECT_NEAR(rt.targetValue(t), 0.5f, 1e-6f);
}

// ---------------------------------------------------------------- damped floats

TEST(AnimDamping, StepResponseIsCriticallyDampedWithoutOvershoot) {
    // Compares the damping with the exact answer of a critically damped spring that starts at rest
    // at 0 and is pulled to 1, for a short and a long damping time.
    for (const float dampTime : {0.1f, 0.5f}) {
        SCOPED_TRACE(dampTime);
        const float dt = 1.0f / 60.0f;
        // The spring's rate is twice the inverse of the damping time: 0.5 s gives 4 per second.
        const double w = 2.0 / dampTime;
        float x = 0.0f, v = 0.0f;
        float prev = 0.0f;
        for (int f = 1; f <= 120; ++f) {
            // v is updated in place and carries the speed into the next frame. It has to start at
            // zero for each damping time, or the closed formula below would not apply.
            x = criticalDamp(x, 1.0f, v, dampTime, dt);
            const double t = f * static_cast<double>(dt);
            EXPECT_NEAR(x, 1.0 - (1.0 + w * t) * std::exp(-w * t), 1e-5) << "frame " << f;
            EXPECT_LE(x, 1.0f);
            // Never falling, together with the upper limit of 1, rules out both overshoot and
            // ringing.
            EXPECT_GE(x, prev);
            prev = x;
        }
        // The smoothing does not depend on how the time is cut into frames.
        float y = 0.0f, vy = 0.0f;
        y = criticalDamp(y, 1.0f, vy, dampTime, 0.3f);
        float z = 0.0f, vz = 0.0f;
        for (int i = 0; i < 3; ++i) z = criticalDamp(z, 1.0f, vz, dampTime, 0.1f);
        EXPECT_NEAR(y, z, 1e-5f);
        // Velocities must match too: equal positions with different speeds would drift apart on
        // the following step.
        EXPECT_NEAR(vy, vz, 1e-4f);
    }
}

TEST(AnimDamping, SetDampedRespectsCurveDrivenParameters) {
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("C", R"({"length":1,"curves":{"ColH":[[0,1]]}})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"StrafeAmt"},{"name":"ColH"}],
        "layers":[{"name":"Base","states":[{"name":"C","clip":"C"}]}]})",
                           lib));
    const int strafe = rt.parameterIndex("StrafeAmt");
    // StrafeAmt is declared without a kind and still accepts damping, so float is the default
    // kind.
    EXPECT_EQ(rt.setDamped(strafe, 1.0f, 0.5f, 0.25f), AnimSetResult::Ok);
    // The rate is 2 / 0.5 = 4, and 4 * 0.25 s = 1, so the result is 1 - 2 / e, about 0.264.
    EXPECT_NEAR(rt.value(strafe), 1.0f - 2.0f * std::exp(-1.0f), 1e-5f);
    EXPECT_EQ(rt.setDamped(rt.parameterIndex("ColH"), 5.0f, 0.5f, 0.25f), AnimSetResult::CurveDriven);
    // No advance has run in this test, so the curve's value at time 0 must already be in the
    // parameter after bind.
    EXPECT_EQ(rt.value(rt.parameterIndex("ColH")), 1.0f);
}

// ---------------------------------------------------------------- root motion deltas

TEST(AnimRootMotion, DeltasAreScaledAndWeightedByTheTransition) {
    ClipLibrary lib = standardClips();
    std::string err;
    ASSERT_TRUE(lib.addJson("Walk", R"({"length":1,"loop":true,
        "rootMotion":{"velocity":[0,0,2],"yawRate":90,"scale":{"z":"SPD","yaw":"Turn"}}})", err));
    ASSERT_TRUE(lib.addJson("Strafe", R"({"length":1,"loop":true,"rootMotion":{"velocity":[1,0,0]}})", err));
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"SPD","default":1},{"name":"Turn"},{"name":"Side","kind":"trigger"}],
        "layers":[{"name":"Base","states":[{"name":"Walk","clip":"Walk"},{"name":"Strafe","clip":"Strafe"}],
          "transitions":[{"from":"Walk","to":"Strafe","conditions":[{"parameter":"Side"}],"duration":1}]}]})",
                           lib));
    struct Row {
        const char* name;
        const char* command;
        float x, z, yaw;
    };
    // At full speed 2 * 0.25 s = 0.5 forward, and SPD 0.5 halves it. Turn -1 gives 90 * 0.25 * -1
    // = -22.5 degrees. In the last row the blend weight is 0.25 s / 1 s = 0.25: Strafe adds 0.25 *
    // 0.25 = 0.0625 sideways, and Walk keeps three quarters of its movement and of its turn.
    const Row rows[] = {
        {"full speed, no turn", "", 0.0f, 0.5f, 0.0f},
        {"half speed", "float SPD 0.5", 0.0f, 0.25f, 0.0f},
        {"turning", "float Turn -1", 0.0f, 0.25f, -22.5f},
        {"transition starts (weight 0)", "fire Side", 0.0f, 0.25f, -22.5f},
        {"quarter into the blend", "", 0.25f * 0.25f, 0.75f * 0.25f, 0.75f * -22.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        apply(rt, r.command);
        rt.advance(0.25f);
        EXPECT_NEAR(rt.rootDelta().position[0], r.x, 1e-5f);
        EXPECT_NEAR(rt.rootDelta().position[1], 0.0f, 1e-5f);
        EXPECT_NEAR(rt.rootDelta().position[2], r.z, 1e-5f);
        // The tolerance is ten times wider because the angles are far larger numbers than the
        // positions.
        EXPECT_NEAR(rt.rootDelta().yawDegrees, r.yaw, 1e-4f);
    }
}

// ---------------------------------------------------------------- layers, jumps, reset

TEST(AnimLayers, JumpBlendAndResetRestoreDefaults) {
    AnimatorRuntime rt;
    rt.bind(controllerFrom(R"({"parameters":[{"name":"SPD","default":0.5}],"layers":[
        {"name":"Base","states":[{"name":"Idle","clip":"Idle"},{"name":"Run","clip":"Run","tag":"Move"}]},
        {"name":"Upper","weight":0.25,"states":[{"name":"Shoot","clip":"Shoot"}]}]})"));
    EXPECT_EQ(rt.layerCount(), 2);
    EXPECT_EQ(rt.layerIndex("Upper"), 1);
    EXPECT_EQ(rt.layerIndex("Nope"), -1);
    EXPECT_EQ(rt.layerWeight(1), 0.25f);
    rt.setLayerWeight(1, 1.0f);
    rt.setFloat(rt.parameterIndex("SPD"), 3.0f);
    ASSERT_TRUE(rt.jumpTo(0, rt.stateIndex(0, animNameHash("Run")), 0.5f));
    rt.advance(0.125f);
    EXPECT_EQ(rt.currentState(0).state->tagHash, animNameHash("Move"));
    // The jump lands on 0.5, and 0.125 s of the half-second clip adds 0.25.
    EXPECT_NEAR(rt.currentState(0).normalizedTime, 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(rt.currentState(0).length, 0.5f);
    ASSERT_TRUE(rt.blendTo(0, rt.stateIndex(0, animNameHash("Idle")), 0.25f));
    rt.advance(0.125f);
    // Half of the 0.25 s blend has passed, so both states are active. Reset is therefore called in
    // the middle of a transition.
    EXPECT_TRUE(rt.inTransition(0));
    EXPECT_EQ(rt.nextState(0).state->name, "Idle");
    // The layer has two states, so index 9 must be refused with false and leave the running blend
    // as it is.
    EXPECT_FALSE(rt.jumpTo(0, 9, 0.0f));

    rt.reset();
    // Checked without another advance: reset has to take effect at once.
    EXPECT_EQ(rt.currentState(0).state->name, "Idle");
    EXPECT_EQ(rt.currentState(0).normalizedTime, 0.0f);
    EXPECT_FALSE(rt.inTransition(0));
    EXPECT_EQ(rt.layerWeight(1), 0.25f);
    EXPECT_EQ(rt.value(rt.parameterIndex("SPD")), 0.5f);
}

// ---------------------------------------------------------------- validation

TEST(AnimController, LoadRejectsWhatCannotRun) {
    struct Row {
        const char* name;
        const char* json;
        // A piece of the message is enough, which leaves the rest of the wording free to change.
        const char* errorPart;
    };
    const Row rows[] = {
        {"unknown clip", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Missing"}]}]})", "unknown clip 'Missing'"},
        {"unknown state", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Idle"}],
            "transitions":[{"from":"S","to":"T","hasExitTime":true}]}]})", "unknown state 'T'"},
        {"unknown parameter", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Idle"}],
            "transitions":[{"from":"S","to":"S","conditions":[{"parameter":"P","mode":"true"}]}]}]})", "unknown parameter 'P'"},
        {"no conditions and no exit time", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"Idle"}],
            "transitions":[{"from":"Any","to":"S"}]}]})", "neither conditions nor an exit time"},
        {"unknown default state", R"({"layers":[{"name":"B","defaultState":"X","states":[{"name":"S","clip":"Idle"}]}]})",
         "unknown default state 'X'"},
        {"greater on a bool", R"({"parameters":[{"name":"On","kind":"bool"}],"layers":[{"name":"B","states":[{"name":"S","clip":"Idle"}],
            "transitions":[{"from":"S","to":"S","conditions":[{"parameter":"On","mode":"greater"}]}]}]})", "does not fit"},
        {"clip name leaving the folder", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"../secret"}]}]})",
         "unknown clip"},
        {"malformed text", R"({"layers":[)", "Test"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClipLibrary lib = standardClips();
        // Declared inside the loop so that the message of an earlier row cannot satisfy the checks
        // of a later one.
        std::string err;
        EXPECT_FALSE(parseController("Test", r.json, lib, err));
        EXPECT_NE(err.find(r.errorPart), std::string::npos) << err;
        // The controller's name has to appear in quotes in every message, including the one for
        // malformed text.
        EXPECT_NE(err.find("'Test'"), std::string::npos) << err;
    }
}

TEST(AnimController, RootMotionScaleMustNameAFloatParameter) {
    ClipLibrary lib;
    std::string err;
    // The clip loads although SPD is not known to it: parameters belong to the controller, so the
    // name can be checked no earlier than parseController. Leaving out the length is accepted as
    // well.
    ASSERT_TRUE(lib.addJson("W", R"({"rootMotion":{"velocity":[0,0,1],"scale":{"z":"SPD"}}})", err));
    EXPECT_FALSE(parseController("C", R"({"layers":[{"name":"B","states":[{"name":"S","clip":"W"}]}]})", lib, err));
    EXPECT_NE(err.find("SPD"), std::string::npos);
    // The same library now passes, since the only change is the declared parameter, which is a
    // float by default.
    EXPECT_TRUE(parseController("C", R"({"parameters":[{"name":"SPD"}],"layers":[{"name":"B","states":[{"name":"S","clip":"W"}]}]})",
                                lib, err));
}

TEST(AnimClip, CurvesAreLinearAndClamped) {
    // Neither key sits at 0 or 1, which leaves a stretch on both sides where the nearest key's
    // value is held. At 0.5, half way between the keys, the result is 1 + 0.5 * (3 - 1) = 2.
    FloatCurve c{"x", {{0.25f, 1.0f}, {0.75f, 3.0f}}};
    EXPECT_EQ(c.evaluate(0.0f), 1.0f);
    EXPECT_EQ(c.evaluate(0.5f), 2.0f);
    EXPECT_EQ(c.evaluate(1.0f), 3.0f);
    std::string err;
    // Normalized time is seconds divided by the clip's length, so a length of zero cannot be
    // played.
    EXPECT_FALSE(parseClip("Bad", R"({"length":0})", err));
    // An event carries a single argument of one kind, so giving both an int and a float is an
    // error and neither is picked silently.
    EXPECT_FALSE(parseClip("Bad", R"({"events":[{"time":0.5,"method":"M","int":1,"float":2}]})", err));
}

}  // namespace
}  // namespace engine
