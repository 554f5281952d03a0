/*
 * Loads the LevelLaunch scene with different `level` arguments and checks the result through the
 * loaded scenes and captured log; the argument must be set before the load, since the scene's
 * start reads it.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "frontend/selection/Level.h"

namespace {
// The runner's arguments outlive a single test, so they are cleared on both entry and exit; a null
// level leaves the argument absent.
struct ArgScope {
    ArgScope(const char* level) {
        engine::Runner::clearArgs();
        if (level) engine::Runner::setArg("level", level);
    }
    ~ArgScope() { engine::Runner::clearArgs(); }
};
}  // namespace

TEST(LevelLaunch, ALevelNamedOnTheCommandLineStartsItsMatch) {
    engine::test::World world;
    ArgScope arg("CampaignL3");
    engine::LogCapture log;
    engine::Scenes::load("LevelLaunch");
    world.runFrames(4);
    ASSERT_TRUE(engine::Scenes::byName("MiddleEast"));
    EXPECT_TRUE(engine::Scenes::byName("Episode1"));
    ASSERT_TRUE(Level::instance);
    EXPECT_EQ(Level::instance->object().name(), "Level 3");
    // MatchReport prints only when the scene count changes, so this line also shows a report came
    // after the level was enabled.
    EXPECT_TRUE(engine::test::hasLine(log, "[LevelLaunch] enabled level: Level 3"));
}

TEST(LevelLaunch, MissingUnknownOrUnsafeNamesLoadNothing) {
    for (const char* name : {static_cast<const char*>(nullptr), "NoSuchLevel", "../LevelDataFile/CampaignL1", "a/b"}) {
        SCOPED_TRACE(name ? name : "(none)");
        engine::test::World world;
        ArgScope arg(name);
        engine::LogCapture log;
        engine::Scenes::load("LevelLaunch");
        world.runFrames(3);
        // The one scene left is LevelLaunch itself: "NoSuchLevel" stops at the asset lookup, the
        // others at the name check, each after one error.
        EXPECT_EQ(engine::Scenes::count(), 1u);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    }
}
