/*
 * Checks the error lines written when feedback widgets are looked up through their static
 * `Find()`. A missing widget must answer null on each call but log once per scene, and a widget
 * that exists must be returned without a line.
 */
#include "hud/MissingInstanceLog.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/KillTextResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "hud/feedback/PlayerKillsResponder.h"

// An empty scene, loaded by name to change the active scene without bringing in a widget.
ENGINE_SCENE(FeedbackWithoutWidgets) {}

TEST(MissingInstanceLog, EachMissingFeedbackWidgetIsReportedOncePerScene) {
    struct Case {
        const char* name;
        bool (*missing)();
    };
    const Case cases[] = {
        {"pick-up toasts", [] { return PickUpsRespondController::Find() == nullptr; }},
        {"score pop-up", [] { return KillTextResponder::Find() == nullptr; }},
        {"kill feed", [] { return PlayerKillsResponder::Find() == nullptr; }},
        {"streak announcer", [] { return KillStreaksController::Find() == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        EXPECT_TRUE(c.missing());
        // The second lookup in the same scene must still answer null but stay silent, so the count
        // below is 1.
        EXPECT_TRUE(c.missing());
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        engine::Scenes::load("FeedbackWithoutWidgets");
        world.frame();
        EXPECT_TRUE(c.missing());
        // The count runs on over the scene change: one line from the first scene and one from
        // this.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 2);
    }
}

TEST(MissingInstanceLog, AWokenWidgetIsFoundWithoutALine) {
    engine::test::World world;
    engine::LogCapture log;
    auto feed = world.spawn<PlayerKillsResponder>("KillFeed");
    auto streaks = world.spawn<KillStreaksController>("KillStreaks");
    EXPECT_EQ(PlayerKillsResponder::Find(), feed.get());
    EXPECT_EQ(KillStreaksController::Find(), streaks.get());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}
