/*
 * Steps a loading bar through simulated frames and checks its fill, its text and the moments its
 * done events come. `Bar` wires the parts together while the object is inactive, so each test
 * picks speed, start mode and backgrounds before the activation.
 */
#include "frontend/menu/loading_filler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

// A bar with its fill, percentage text and background, inactive until shown.
struct Bar {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<loading_filler> bar;
    std::vector<float> doneAt;   // the fill each time the done events came

    Bar() {
        o = world.spawnObject("LoadingBar");
        o->setActive(false);
        bar = o->add<loading_filler>();
        bar->filler = engine::SceneObject::create("Fill", *o)->add<engine::Image>();
        bar->percentage_val = engine::SceneObject::create("Percent", *o)->add<engine::Text>();
        bar->Loadingbg = o->add<engine::Image>();
        // Captures `this`, so a `Bar` must not be copied or moved once built.
        bar->onLoadingdoneEvents.add([this] { doneAt.push_back(bar->filler->fillAmount()); });
    }
};

}  // namespace

TEST(loading_filler, FillsOverOneSecondAndRaisesTheDoneEventsFromFull) {
    Bar b;
    b.bar->ISPreRecLoading = false;   // starts itself
    engine::LogCapture log;
    const double start = engine::unscaledTime();
    b.o->setActive(true);
    b.world.runUntil(start + 0.5);
    EXPECT_NEAR(b.bar->filler->fillAmount(), 0.5f, 0.05f);
    EXPECT_NEAR(b.bar->Percentage, 50.0f, 5.0f);
    // Adding 0.5 before the cut to int rounds to the nearest whole number, as the text does: 49.7
    // becomes 50.2 and then 50.
    EXPECT_EQ(b.bar->percentage_val->text, std::to_string(static_cast<int>(b.bar->Percentage + 0.5f)));
    EXPECT_TRUE(b.doneAt.empty());
    // The routine logs one line per step, so more than 20 in half a second shows that it advances
    // frame by frame.
    EXPECT_GT(engine::test::linesWith(log, "currentValue=="), 20);
    b.world.runUntil(start + 1.2);
    // Done on every frame at or past 1 until a frame finds the value above 1: here exactly once,
    // the frame that passed 1; the text stays at 100.
    ASSERT_FALSE(b.doneAt.empty());
    for (float fill : b.doneAt) EXPECT_GE(fill, 1.0f);
    EXPECT_EQ(b.bar->percentage_val->text, "100");
    const size_t raised = b.doneAt.size();
    b.world.runFrames(10);
    EXPECT_EQ(b.doneAt.size(), raised);   // ended
}

TEST(loading_filler, WaitsForTheRouterUnlessItStartsItself) {
    Bar b;
    b.o->setActive(true);
    b.world.runFrames(30);
    // The fill the image started with, since no routine has written to it.
    EXPECT_EQ(b.bar->filler->fillAmount(), 1.0f);   // untouched: the router runs it
    EXPECT_TRUE(b.doneAt.empty());
}

TEST(loading_filler, DrawsABackgroundWhenEnabled) {
    Bar b;
    b.bar->sprites = {"LoadingA", "LoadingB", "LoadingC"};
    b.o->setActive(true);
    // Read without running a frame: the draw happens during the activation itself.
    const std::string drawn = b.bar->Loadingbg->sprite;
    EXPECT_TRUE(drawn == "LoadingA" || drawn == "LoadingB" || drawn == "LoadingC") << drawn;
}

TEST(loading_filler, ASpeedOfZeroFillsInOneFrameWithAnErrorLine) {
    // Zero and a negative speed take the same branch, since neither could ever bring the bar to 1.
    for (float speed : {0.0f, -2.0f}) {
        SCOPED_TRACE(speed);
        Bar b;
        b.bar->ProgressSpeed = speed;
        b.bar->ISPreRecLoading = false;
        engine::LogCapture log;
        b.o->setActive(true);
        // One frame for the routine's opening wait, after which it fills, raises once and ends.
        b.world.runFrames(2);
        EXPECT_EQ(b.bar->filler->fillAmount(), 1.0f);
        EXPECT_EQ(b.doneAt.size(), 1u);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "ProgressSpeed"), 1);
    }
}
