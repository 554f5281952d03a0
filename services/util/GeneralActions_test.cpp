/*
 * Runs both fades in a simulated world and compares the alpha seen after each frame with the
 * expected ramp. The fixture builds the image and the component, and its `run` starts a routine,
 * steps the world until the routine ends and returns the recorded values for the tests to check.
 */
#include "services/util/GeneralActions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

struct Fade {
    engine::test::World world;
    engine::Ref<GeneralActions> actions;
    engine::Ref<engine::Image> image;
    Fade() {
        world.runFrames(2);  // the first frame lasts 0; fades start within a 1/60 s frame
        auto screen = world.spawnObject("Fader");
        image = screen->add<engine::Image>();
        // An alpha of 0.5 is neither end, so a jump to 0 or to 1 shows.
        image->color = engine::Color(0.2f, 0.4f, 0.6f, 0.5f);
        actions = screen->add<GeneralActions>();
        actions->fadeImage = image;
    }
    // Alpha after each frame until the fade ends (the first entry is the value of the start call).
    std::vector<float> run(engine::Routine&& fade) {
        const engine::RoutineHandle h = actions->startRoutine(std::move(fade));
        std::vector<float> alphas{image->color.a};
        // The limit of 200 frames keeps a fade that never ends from hanging the test; the check
        // after the loop fails instead.
        for (int i = 0; i < 200 && !h.done(); ++i) {
            world.frame();
            alphas.push_back(image->color.a);
        }
        EXPECT_TRUE(h.done());
        return alphas;
    }
};

TEST(GeneralActions, FadeInRisesByFrameTimeUntilPastOne) {
    Fade f;
    const std::vector<float> alphas = f.run(f.actions->FadeIn(2.0f));
    EXPECT_NEAR(alphas.front(), 2.0f / 60, 1e-5) << "the start alpha 0 is never shown";
    // The last pair is left out: after its final write the fade waits one more frame before it
    // ends, so the last two entries are equal.
    for (size_t i = 1; i + 1 < alphas.size(); ++i) EXPECT_NEAR(alphas[i] - alphas[i - 1], 2.0f / 60, 1e-5);
    EXPECT_GT(alphas.back(), 1.0f);
    EXPECT_LE(alphas.back(), 1.0f + 2.0f / 60 + 1e-5) << "the last value is left unclamped";
    // Speed 2 covers the range in 0.5 s, or 30 frames; the tolerance leaves room for the step past
    // 1 and the closing frame.
    EXPECT_NEAR(static_cast<double>(alphas.size()) / 60, 0.5, 2.0 / 60);
    EXPECT_EQ(f.image->color.r, 0.2f);
    EXPECT_EQ(f.image->color.b, 0.6f);
}

TEST(GeneralActions, FadeOutLogsThenFallsUntilBelowZero) {
    Fade f;
    engine::LogCapture log;
    const std::vector<float> alphas = f.run(f.actions->FadeOut(2.0f));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front().text, "Fade Out Call");
    EXPECT_EQ(log.lines().front().level, engine::LogLevel::Error);
    EXPECT_NEAR(alphas.front(), 1.0f - 2.0f / 60, 1e-5);
    EXPECT_LT(alphas.back(), 0.0f);
    EXPECT_GE(alphas.back(), -2.0f / 60 - 1e-5);
}

TEST(GeneralActions, NoSpeedJumpsToTheEnd) {
    for (float speed : {0.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        Fade in;
        // A single entry means that the routine ended inside the start call, with no frame run.
        EXPECT_EQ(in.run(in.actions->FadeIn(speed)), std::vector<float>{1.0f});
        Fade out;
        EXPECT_EQ(out.run(out.actions->FadeOut(speed)), std::vector<float>{0.0f});
    }
}

}  // namespace
