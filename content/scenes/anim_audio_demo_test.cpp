// The AnimAudioDemo scene run headless: what its transcript promises.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"

namespace {

using engine::test::linesWith;
using engine::test::textsWith;

TEST(AnimAudioDemoScene, RunsFifteenSecondsAsDesigned) {
    engine::test::World world;
    engine::LogCapture log;
    const int errorsBefore = engine::engineErrorCount();
    ASSERT_TRUE(engine::Scenes::load("AnimAudioDemo"));
    world.runFrames(900);
    const auto lines = log.lines();
    if (std::getenv("DEMO_LOG"))
        for (const engine::LogLine& l : lines) std::printf("%s\n", l.text.c_str());
    EXPECT_EQ(engine::engineErrorCount(), errorsBefore);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    // The walker closes its square: back near the start after four legs and four turns.
    const std::vector<std::string> ends = textsWith(log, "walker phase 8");
    ASSERT_FALSE(ends.empty());
    const std::string& end = ends.back();
    float x = 99.0f, y = 99.0f, z = 99.0f;
    ASSERT_EQ(std::sscanf(end.c_str(), "walker phase 8 at (%f, %f, %f)", &x, &y, &z), 3) << end;
    EXPECT_NEAR(x, 0.0f, 0.1f);
    EXPECT_NEAR(y, 0.08f, 0.05f);   // standing on the ground through its character mover
    EXPECT_NEAR(z, 0.0f, 0.1f);
    EXPECT_EQ(linesWith(log, "zombie spawn started"), 1);
    EXPECT_EQ(linesWith(log, "zombie spawn completed"), 1);
    EXPECT_EQ(linesWith(log, "zombie chasing"), 1);
    // 2 s of automatic fire at 0.1 s: about 20 shots, each sounding once on its source.
    const int scheduled = linesWith(log, "weapon shot");
    EXPECT_GE(scheduled, 20);
    EXPECT_LE(scheduled, 22);
    EXPECT_EQ(linesWith(log, "sounding at clock"), scheduled);
    EXPECT_GT(linesWith(log, "ui click"), 15);
    EXPECT_GT(linesWith(log, "camera bob"), 20);
    const std::vector<std::string> shooters = textsWith(log, "shooter at");
    ASSERT_FALSE(shooters.empty());
    EXPECT_EQ(shooters.back().find("allowed 0,"), std::string::npos) << shooters.back();
}

}  // namespace
