/*
 * Plays the navigation level twice, each time in a new world, and requires identical log lines
 * from both runs. Errors are collected along with the checksums, so a stray agent changes the
 * number of lines and fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/nav.h"
#include "engine/testing/world.h"

namespace {

// One 1800-frame run: the referee's checksum lines and every error line.
std::vector<std::string> runPlayground() {
    engine::test::World world;
    engine::Nav::setCacheFolder("");
    engine::LogCapture log;
    EXPECT_TRUE(engine::Scenes::load("NavPlayground"));
    world.runFrames(1800);
    std::vector<std::string> lines;
    for (const engine::LogLine& l : log.lines())
        if (l.level == engine::LogLevel::Error || l.text.rfind("nav frame", 0) == 0) lines.push_back(l.text);
    return lines;
}

TEST(NavPlayground, CrowdStaysOnTheMeshAndOutOfTheBlockReproducibly) {
    const std::vector<std::string> first = runPlayground();
    // 1800 frames with a checksum every 300 give six lines.
    ASSERT_EQ(first.size(), 6u);  // a checksum every 5 s, no error line
    for (const std::string& line : first) {
        EXPECT_EQ(line.rfind("nav frame", 0), 0u) << line;
        EXPECT_NE(line.find("agents 62 off mesh 0 "), std::string::npos) << line;
    }
    // Differing checksums show that the crowd really moved; a frozen one would also be
    // reproducible.
    EXPECT_NE(first.front().substr(first.front().find("checksum")), first.back().substr(first.back().find("checksum")));
    EXPECT_EQ(runPlayground(), first);
}

}  // namespace
