#include <gtest/gtest.h>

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

}  // namespace
