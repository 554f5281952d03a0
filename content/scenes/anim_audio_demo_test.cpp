// The AnimAudioDemo scene run headless: what its transcript promises.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"

namespace {

int countContaining(const std::vector<engine::LogLine>& lines, const std::string& part) {
    int n = 0;
    for (const engine::LogLine& l : lines) n += l.text.find(part) != std::string::npos ? 1 : 0;
    return n;
}

const engine::LogLine* lastContaining(const std::vector<engine::LogLine>& lines, const std::string& part) {
    const engine::LogLine* found = nullptr;
    for (const engine::LogLine& l : lines)
        if (l.text.find(part) != std::string::npos) found = &l;
    return found;
}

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
    const engine::LogLine* end = lastContaining(lines, "walker phase 8");
    ASSERT_TRUE(end);
    float x = 99.0f, y = 99.0f, z = 99.0f;
    ASSERT_EQ(std::sscanf(end->text.c_str(), "walker phase 8 at (%f, %f, %f)", &x, &y, &z), 3) << end->text;
    EXPECT_NEAR(x, 0.0f, 0.1f);
    EXPECT_NEAR(y, 0.08f, 0.05f);   // standing on the ground through its character mover
    EXPECT_NEAR(z, 0.0f, 0.1f);
    EXPECT_EQ(countContaining(lines, "zombie spawn started"), 1);
    EXPECT_EQ(countContaining(lines, "zombie spawn completed"), 1);
    EXPECT_EQ(countContaining(lines, "zombie chasing"), 1);
    // 2 s of automatic fire at 0.1 s: about 20 shots, each sounding once on its source.
    const int scheduled = countContaining(lines, "weapon shot");
    EXPECT_GE(scheduled, 20);
    EXPECT_LE(scheduled, 22);
    EXPECT_EQ(countContaining(lines, "sounding at clock"), scheduled);
    EXPECT_GT(countContaining(lines, "ui click"), 15);
    EXPECT_GT(countContaining(lines, "camera bob"), 20);
    const engine::LogLine* shooter = lastContaining(lines, "shooter at");
    ASSERT_TRUE(shooter);
    EXPECT_EQ(shooter->text.find("allowed 0,"), std::string::npos) << shooter->text;
}

}  // namespace
