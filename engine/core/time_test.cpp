#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/time.h"
#include "engine/testing/case_name.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Counts physics-step calls per frame and checks frame time inside a step.
struct StepCounter : Component {
    ENGINE_COMPONENT(StepCounter, Component)
public:
    int steps = 0;
    float stepFrameTime = -1.0f;
    void onPhysicsStep() override {
        ++steps;
        stepFrameTime = frameTime();
    }
};

struct StepCase {
    const char* name;
    float scale;
    float step;
    int minPerFrame;
    int maxPerFrame;
};

class CoreTimeSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(CoreTimeSteps, BoundedStepsAndStepFrameTime) {
    const StepCase& c = GetParam();
    test::World world;
    auto counter = world.spawn<StepCounter>("Counter");
    setTimeScale(c.scale);
    setFixedStep(c.step);
    world.runFrames(2);  // the first frame lasts 0
    for (int frame = 0; frame < 30; ++frame) {
        counter->steps = 0;
        world.frame();
        EXPECT_GE(counter->steps, c.minPerFrame) << "frame " << frame;
        EXPECT_LE(counter->steps, c.maxPerFrame) << "frame " << frame;
    }
    if (c.maxPerFrame > 0) {
        EXPECT_FLOAT_EQ(counter->stepFrameTime, c.step);
    }
}

const StepCase kStepCases[] = {
    {"normal", 1.0f, 0.02f, 0, 1},
    {"slow motion with fine step", 0.1f, 0.002f, 0, 1},
    {"paused", 0.0f, 0.02f, 0, 0},
    {"no step", 1.0f, 0.0f, 0, 0},
    {"tiny scale and tiny step", 0.0001f, 0.000002f, 0, 1},
    {"tiny step is capped", 1.0f, 0.000002f, maxPhysicsStepsPerFrame, maxPhysicsStepsPerFrame},
};
INSTANTIATE_TEST_SUITE_P(CoreTime, CoreTimeSteps, ::testing::ValuesIn(kStepCases),
                         test::caseName<StepCase>);

TEST(CoreTime, FirstFrameIsZeroThenSixtiethsAndScaleApplies) {
    test::World world;
    world.frame();
    EXPECT_EQ(frameTime(), 0.0f);
    EXPECT_EQ(time(), 0.0f);
    world.frame();
    EXPECT_FLOAT_EQ(unscaledFrameTime(), 1.0f / 60.0f);
    setTimeScale(0.5f);
    EXPECT_EQ(timeScale(), 0.5f);                   // reads back at once
    EXPECT_FLOAT_EQ(frameTime(), 1.0f / 60.0f);     // frame values keep until the next frame
    world.frame();
    EXPECT_FLOAT_EQ(frameTime(), 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(smoothedFrameTime(), 1.0f / 60.0f + 0.2f * (0.5f / 60.0f - 1.0f / 60.0f));
    setTimeScale(-1.0f);
    EXPECT_EQ(timeScale(), 0.0f);
    world.frame();
    EXPECT_EQ(frameTime(), 0.0f);
    EXPECT_EQ(frameCount(), 4u);
}

TEST(CoreTime, StepsAverageToScaledTime) {
    test::World world;
    auto counter = world.spawn<StepCounter>("Counter");
    setFixedStep(0.02f);
    world.runUntil(2.0);  // 120 frames after the zero-length first one
    EXPECT_NEAR(counter->steps, 100, 1);
}

// Frame times and the accumulator keep the values taken at the frame's start until the next
// frame: a time-scale write inside a start, per-frame or physics-step call leaves the steps owed
// in that frame to be taken, and the new scale applies from the next frame.
enum class WriteIn { Start, FrameCall, PhysicsStep };
struct ScaleWriter : Component {
    ENGINE_COMPONENT(ScaleWriter, Component)
public:
    WriteIn where = WriteIn::Start;
    float scale = 1.0f;
    bool armed = false;  // writes once, in the frame it is armed for
    void write(WriteIn here) {
        if (!armed || here != where) return;
        armed = false;
        setTimeScale(scale);
    }
    void onStart() override { write(WriteIn::Start); }
    void onFrame() override { write(WriteIn::FrameCall); }
    void onPhysicsStep() override { write(WriteIn::PhysicsStep); }
};

void PrintTo(WriteIn w, std::ostream* os) {
    static const char* names[] = {"start", "frame call", "physics step"};
    *os << names[static_cast<int>(w)];
}

class TimeScaleWritesApplyFromTheNextFrame : public ::testing::TestWithParam<std::tuple<WriteIn, float>> {};

TEST_P(TimeScaleWritesApplyFromTheNextFrame, StepsOwedInTheFrameAreTaken) {
    const auto [where, scale] = GetParam();
    // Steps per frame of one run, with or without the write in its third frame.
    auto run = [where = where, scale = scale](bool write) {
        test::World world;
        setFixedStep(0.005f);  // three or four steps per 1/60 s frame
        auto counter = world.spawn<StepCounter>("Counter");
        world.runFrames(2);
        Ref<SceneObject> host = SceneObject::create("Writer");
        if (where != WriteIn::Start) world.frame();  // started before the frame that writes
        ScaleWriter& w = host->add<ScaleWriter>();
        w.where = where;
        w.scale = scale;
        w.armed = write;
        std::vector<int> steps;
        std::vector<float> frameTimes;
        for (int i = 0; i < 2; ++i) {
            counter->steps = 0;
            world.frame();
            steps.push_back(counter->steps);
            frameTimes.push_back(frameTime());
        }
        return std::make_pair(steps, frameTimes);
    };
    const auto [plainSteps, plainTimes] = run(false);
    const auto [steps, times] = run(true);
    EXPECT_GT(plainSteps[0], 2);
    EXPECT_EQ(steps[0], plainSteps[0]) << "the writing frame takes the steps it owes";
    EXPECT_FLOAT_EQ(times[0], plainTimes[0]) << "the writing frame keeps its frame time";
    EXPECT_FLOAT_EQ(times[1], scale / 60.0f) << "the next frame runs at the new scale";
    if (scale == 0.0f) {
        EXPECT_EQ(steps[1], 0);
    }
}

std::string scaleWriteName(const ::testing::TestParamInfo<std::tuple<WriteIn, float>>& info) {
    static const char* names[] = {"in_start", "in_frame_call", "in_physics_step"};
    return std::string(names[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == 0.0f ? "_to_0" : "_to_half");
}

INSTANTIATE_TEST_SUITE_P(CoreTime, TimeScaleWritesApplyFromTheNextFrame,
                         ::testing::Combine(::testing::Values(WriteIn::Start, WriteIn::FrameCall, WriteIn::PhysicsStep),
                                            ::testing::Values(0.0f, 0.5f)),
                         scaleWriteName);

}  // namespace
