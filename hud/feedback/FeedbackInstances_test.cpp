/*
 * Covers the `instance` holders of the four feedback widgets: `find()` on an empty holder answers
 * null and logs that widget's own line, once per scene. A holder whose widget has been spawned
 * returns it and logs nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/KillTextResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "hud/feedback/PlayerKillsResponder.h"

ENGINE_SCENE(FeedbackWithoutWidgets) {}

TEST(FeedbackInstances, EachMissingFeedbackWidgetIsReportedOncePerScene) {
    struct Case {
        // The exact text expected in the log; it also names the case in a failure.
        const char* line;
        bool (*missing)();
    };
    const Case cases[] = {
        {"PickUpsRespondController.instance is missing: pick-up toast skipped",
         [] { return PickUpsRespondController::instance.find() == nullptr; }},
        {"KillTextResponder.Instance is missing: score pop-up skipped",
         [] { return KillTextResponder::Instance.find() == nullptr; }},
        {"PlayerKillsResponder.instance is missing: kill feed row skipped",
         [] { return PlayerKillsResponder::instance.find() == nullptr; }},
        {"KillStreaksController.instance is missing: kill streak skipped",
         [] { return KillStreaksController::instance.find() == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine::test::World world;
        engine::LogCapture log;
        EXPECT_TRUE(c.missing());
        EXPECT_TRUE(c.missing());
        // An assertion that stops the test, because the next line reads the first log entry and
        // needs it to exist.
        ASSERT_EQ(log.count(engine::LogLevel::Error), 1);
        EXPECT_EQ(log.lines()[0].text, c.line);
        // Loading another scene makes the same missing widget worth reporting again, which raises
        // the count from 1 to 2.
        engine::Scenes::load("FeedbackWithoutWidgets");
        world.frame();
        EXPECT_TRUE(c.missing());
        EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
    }
}

TEST(FeedbackInstances, AWokenWidgetIsFoundWithoutALine) {
    engine::test::World world;
    engine::LogCapture log;
    auto feed = world.spawn<PlayerKillsResponder>("KillFeed");
    auto streaks = world.spawn<KillStreaksController>("KillStreaks");
    // Spawning is enough for a widget to enter its holder; the test does no registration of its
    // own.
    EXPECT_EQ(PlayerKillsResponder::instance.find(), feed.get());
    EXPECT_EQ(KillStreaksController::instance.find(), streaks.get());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}
