/*
 * Writes four known lines at three levels, then asks for them by fragment, level and exact text.
 * Near misses are included, such as a fragment passed where a whole line is expected.
 */
#include "engine/testing/log_lines.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(TestLogLines, CountsByFragmentLevelAndExactText) {
    LogCapture log;
    logInfo("door opened");
    logError("door jammed");
    // The repeat shows that duplicates are counted separately.
    logError("door jammed");
    logWarning("window opened");

    struct Case {
        const char* name;
        int got;
        int want;
    };
    // The queries run while this table is built, so all logging has to come before it.
    const Case cases[] = {
        {"fragment, any level", test::linesWith(log, "door"), 3},
        {"fragment inside the line", test::linesWith(log, "opened"), 2},
        {"fragment at one level", test::linesWith(log, LogLevel::Error, "door"), 2},
        {"level without the fragment", test::linesWith(log, LogLevel::Warning, "door"), 0},
        {"exact text", test::linesExactly(log, "door jammed"), 2},
        {"a fragment is not an exact text", test::linesExactly(log, "door"), 0},
    };
    // The case name in the message tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    EXPECT_TRUE(test::hasLine(log, "window opened"));
    EXPECT_FALSE(test::hasLine(log, "window"));
    EXPECT_EQ(test::textsWith(log, "opened"), (std::vector<std::string>{"door opened", "window opened"}));
    EXPECT_EQ(test::textsWith(log, LogLevel::Info, "opened"), (std::vector<std::string>{"door opened"}));
}
