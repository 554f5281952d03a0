/*
 * Checks the log through its public calls, reading back the files it writes in a temporary folder
 * and the lines held by captures. The fixture resets the shared log state around each test, since
 * settings left by one test would otherwise leak into the next. File checks flush or close the log
 * first, because lines stay in memory until then, whereas captures can be read straight after
 * logging.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened also reads as "", so an empty result alone does not show that the
// file exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::resetForTests();
        Log::setConsole(LogConsole::None);
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("leaf_log_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // Closes log.txt before its folder is removed.
        Log::resetForTests();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(LogTest, LinesAreBufferedUntilFlushAndPrefixed) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    Log::setFrameInfo(12, 0.2);
    logInfo("hello");
    logWarning("careful");
    logError("broken");
    EXPECT_EQ(readFile(dir_ / "log.txt"), "");
    Log::flush();
    EXPECT_EQ(readFile(dir_ / "log.txt"),
              "[12 0.200] hello\n[12 0.200] Warning: careful\n[12 0.200] Error: broken\n");
}

TEST_F(LogTest, PreviousRunIsKept) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    logInfo("first run");
    // Closing writes the pending line out, so no separate flush is needed here.
    Log::closeFile();
    ASSERT_TRUE(Log::openFile(dir_.string()));
    logInfo("second run");
    Log::flush();
    EXPECT_NE(readFile(dir_ / "log.previous.txt").find("first run"), std::string::npos);
    const std::string current = readFile(dir_ / "log.txt");
    EXPECT_NE(current.find("second run"), std::string::npos);
    EXPECT_EQ(current.find("first run"), std::string::npos);
}

TEST_F(LogTest, SwitchedOffGameLinesAreNeitherFormattedNorWritten) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    // A default capture does not ask for muted lines, so with the switch off Log::wants() is false
    // and the callables below are never run.
    LogCapture capture;
    Log::setEnabled(false);
    EXPECT_FALSE(Log::enabled());
    int formatted = 0;
    auto expensive = [&] {
        ++formatted;
        return std::string("costly");
    };
    logInfo("game line");
    logError(expensive);
    logWarning(expensive);
    logEngine("runner line");
    logEngineError("engine error");
    Log::flush();
    EXPECT_EQ(formatted, 0);
    const std::string written = readFile(dir_ / "log.txt");
    EXPECT_EQ(written.find("game line"), std::string::npos);
    EXPECT_NE(written.find("runner line"), std::string::npos);
    EXPECT_NE(written.find("Error: engine error"), std::string::npos);
    // The two are the runner line and the engine error; the three game lines are absent.
    ASSERT_EQ(capture.lines().size(), 2u);
    Log::setEnabled(true);
    logError(expensive);
    EXPECT_EQ(formatted, 1);
}

TEST_F(LogTest, CaptureHoldsLevelAndTextWithoutPrefix) {
    Log::setFrameInfo(3, 1.5);
    LogCapture capture;
    logWarning("low ammo");
    logError("no target");
    const std::vector<LogLine> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_EQ(lines[0].text, "low ammo");
    EXPECT_FALSE(lines[0].muted);
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_TRUE(capture.contains("target"));
    EXPECT_EQ(capture.count(LogLevel::Info), 0);
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LogTest, MutedLinesReachOnlyCapturesThatAskForThem) {
    LogCapture written;
    // Only this capture asks for muted lines, which is enough to make Log::wants() true while the
    // log is off.
    LogCapture all(true);
    Log::setEnabled(false);
    int formatted = 0;
    logInfo("muted plain");
    logWarning([&] {
        ++formatted;
        return std::string("muted lazy");
    });
    EXPECT_EQ(formatted, 1);  // a capture wants it, so it is formatted for that capture
    EXPECT_TRUE(written.lines().empty());
    const std::vector<LogLine> lines = all.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].muted);
    EXPECT_EQ(lines[1].text, "muted lazy");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
}

// Four threads write 500 lines each, hence 2000. A line broken up by another thread would fail the
// prefix check or change the count.
TEST_F(LogTest, ConcurrentWritersKeepLinesWhole) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) logInfo("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (std::thread& th : threads) th.join();
    Log::flush();
    std::ifstream in(dir_ / "log.txt");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // line begins with the prefix.
        EXPECT_EQ(line.rfind("[0 0.000] thread ", 0), 0u) << line;
    }
    EXPECT_EQ(count, 2000);
}

TEST_F(LogTest, AFullFileStartsAgainAndKeepsTheFullOneAsThePreviousFile) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    Log::setRotationSize(1000);
    // 40 lines of about 60 bytes: the file starts again twice; every line lands whole somewhere.
    for (int i = 0; i < 40; ++i) {
        logInfo("line " + std::to_string(i) + " " + std::string(40, 'x'));
        // Flushing per line makes the size check run per line; one flush at the end would write
        // all 40 lines as a single batch into one file.
        Log::flush();
    }
    const std::string previous = readFile(dir_ / "log.previous.txt");
    const std::string current = readFile(dir_ / "log.txt");
    EXPECT_LE(previous.size(), 1000u);
    EXPECT_LE(current.size(), 1000u);
    EXPECT_GT(previous.size(), 900u) << "a file is filled before it starts again";
    EXPECT_NE(current.find("line 39 "), std::string::npos);
    // The two files hold consecutive lines: the current one begins right after the previous.
    const size_t last = previous.rfind("] line ") + 7;
    const int lastInPrevious = std::stoi(previous.substr(last));
    // The first ']' in the file closes the first line's prefix, so equal positions mean that the
    // next number is on the first line.
    EXPECT_EQ(current.find("] line " + std::to_string(lastInPrevious + 1) + " "), current.find(']'));
    EXPECT_EQ(previous.back(), '\n');
}

TEST_F(LogTest, ALongTextIsCutAt4KBWithTheNumberOfBytesLeftOut) {
    ASSERT_TRUE(Log::openFile(dir_.string()));
    LogCapture capture;
    const std::string huge(50u << 20, 'a');
    logError(huge);
    // A cut that would split a character keeps it whole outside: 4094 ASCII bytes, then a
    // three-byte character across the limit.
    logInfo(std::string(4094, 'b') + "\xE2\x82\xAC" + "tail");
    logInfo(std::string(4096, 'c'));
    Log::flush();
    const std::vector<LogLine> lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, std::string(4096, 'a') + "\xE2\x80\xA6 (" + std::to_string((50u << 20) - 4096) + " more bytes)");
    // The text has 4094 + 3 + 4 = 4101 bytes and 4094 are kept, which leaves out 7: the whole
    // three-byte character and "tail".
    EXPECT_EQ(lines[1].text, std::string(4094, 'b') + "\xE2\x80\xA6 (7 more bytes)");
    EXPECT_EQ(lines[2].text, std::string(4096, 'c')) << "4 KB exactly is not cut";
    const std::string file = readFile(dir_ / "log.txt");
    // Each line is at most 4096 bytes of text plus a short prefix, label and note, so 4200 per
    // line is ample.
    EXPECT_LT(file.size(), 3u * 4200u);
    EXPECT_NE(file.find("Error: " + std::string(4096, 'a') + "\xE2\x80\xA6 ("), std::string::npos);
}

TEST_F(LogTest, UnwritableFolderFallsBackToConsole) {
    fs::create_directories(dir_);
    // A regular file stands where a parent folder would be needed, so the log folder cannot be
    // created and the open fails.
    std::ofstream(dir_ / "file") << "x";
    EXPECT_FALSE(Log::openFile((dir_ / "file" / "sub").string()));
    LogCapture capture;
    logInfo("still logged");
    Log::flush();
    // The fixture turned the console off, so the capture is what shows that logging goes on
    // without a file.
    EXPECT_TRUE(capture.contains("still logged"));
}

}  // namespace
}  // namespace engine
