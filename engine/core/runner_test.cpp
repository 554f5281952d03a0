/*
 * Tests the command-line runner from argument parsing to exit status. A table of argument lists
 * checks what Runner::parse accepts and the frame count it yields. The run tests start small
 * scenes by name through CoreRunnerRun::run, which parses, builds a Runner and returns its exit
 * status. The engine makes the components and the autopilot itself, so what they saw reaches the
 * tests through globals, which a test clears before the run it measures, or through captured log
 * lines.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/datetime.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/runner.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/case_name.h"
#include "engine/testing/log_lines.h"

using namespace engine;

namespace {

// When ok is false the parse must fail with a message, and frames is not compared.
struct ParseCase {
    const char* name;
    std::vector<std::string> argv;
    bool ok;
    // -1 is what parse yields when neither --frames nor --seconds is given.
    int64_t frames;
};

class CoreRunnerParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CoreRunnerParse, AcceptsOrRejects) {
    const ParseCase& c = GetParam();
    std::string error;
    auto o = Runner::parse(c.argv, error);
    EXPECT_EQ(o.has_value(), c.ok) << error;
    if (o) {
        EXPECT_EQ(o->frames, c.frames);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

// Both limits are tried at their edges: 2.5 seconds times 60 gives 150 frames, 0.01 gives 0.6 and
// still yields one frame, and 16666666 gives 999999960, while one second more would be 1000000020
// and pass the cap of 1000000000.
const ParseCase kParseCases[] = {
    {"defaults", {}, true, -1},
    {"frames", {"--frames", "600", "--seed", "7"}, true, 600},
    {"seconds are sixty frames each", {"--seconds", "2.5"}, true, 150},
    {"args and screen", {"--arg", "level=3", "--arg", "mode=x=y", "--screen", "1280x720", "--log", "off"}, true, -1},
    {"the largest frame count", {"--frames", "1000000000"}, true, 1000000000},
    {"one frame past it", {"--frames", "1000000001"}, false, 0},
    {"the shortest run is one frame", {"--seconds", "0.01"}, true, 1},
    {"the longest run in seconds", {"--seconds", "16666666"}, true, 999999960},
    {"the largest seed", {"--seed", "18446744073709551615"}, true, -1},
    {"a negative frame count", {"--frames", "-5"}, false, 0},
    {"unknown flag", {"--speed", "3"}, false, 0},
    {"missing value", {"--frames"}, false, 0},
    {"bad number", {"--seed", "one"}, false, 0},
    {"both limits", {"--frames", "1", "--seconds", "1"}, false, 0},
    {"bad log switch", {"--log", "maybe"}, false, 0},
    {"bad screen", {"--screen", "wide"}, false, 0},
    {"arg without key", {"--arg", "=3"}, false, 0},
};
INSTANTIATE_TEST_SUITE_P(CoreRunner, CoreRunnerParse, ::testing::ValuesIn(kParseCases), test::caseName<ParseCase>);

int g_pilotStarts = 0;
int g_pilotEnds = 0;
// Quits from frameEnd of frame 10, after both hooks of that frame have counted, so both counters
// finish at 10. Its run is given no frame limit, so this quit is what ends it.
class QuitAtTen : public Autopilot {
public:
    void frameStart() override { ++g_pilotStarts; }
    void frameEnd() override {
        ++g_pilotEnds;
        if (frameCount() == 10) App::quit();
    }
};
ENGINE_AUTOPILOT(QuitAtTen, QuitAtTen)

class Faulty : public Component {
    ENGINE_COMPONENT(Faulty, Component)
protected:
    void onStart() override { throw std::runtime_error("fault"); }
};

// Posts a throwing callback, then one that counts, to the main-thread queue.
int g_postedAfterThrow = 0;
class ThrowingPoster : public Component {
    ENGINE_COMPONENT(ThrowingPoster, Component)
protected:
    void onStart() override {
        MainThread::post([] { throw std::runtime_error("posted fault"); });
        MainThread::post([] { ++g_postedAfterThrow; });
    }
};

// Reads the wall clock when it starts and at each frame.
std::vector<DateTime> g_clockReads;
class ClockReader : public Component {
    ENGINE_COMPONENT(ClockReader, Component)
protected:
    void onStart() override { g_clockReads.push_back(Clock::now()); }
    void onFrame() override { g_clockReads.push_back(Clock::now()); }
};

// Writes two game error lines and a warning when it starts.
class GameErrorWriter : public Component {
    ENGINE_COMPONENT(GameErrorWriter, Component)
protected:
    void onStart() override {
        logError("first game error");
        logWarning("a warning is no error");
        logError("second game error");
    }
};

ENGINE_SCENE(RunnerQuiet) {}
ENGINE_SCENE(RunnerGameErrors) { SceneObject::create("G")->add<GameErrorWriter>(); }
ENGINE_SCENE(RunnerClock) { SceneObject::create("C")->add<ClockReader>(); }
ENGINE_SCENE(RunnerThrowingPost) { SceneObject::create("P")->add<ThrowingPoster>(); }
ENGINE_SCENE(RunnerFaulty) { SceneObject::create("F")->add<Faulty>(); }

// TearDown also runs after a fatal assertion, so the next test begins with a reset engine and no
// folder is left behind.
struct CoreRunnerRun : ::testing::Test {
    // One folder per process and test: shards of the test binary run at the same time.
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("runner_test_data_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                          .string();
    void TearDown() override {
        Engine::reset();
        std::filesystem::remove_all(dir);
    }
    // Takes argv by value because it adds the --data pair itself. The Runner is gone when this
    // returns, so whatever a test checks afterwards is state that outlives it.
    int run(std::vector<std::string> argv) {
        argv.push_back("--data");
        argv.push_back(dir);
        std::string error;
        auto o = Runner::parse(argv, error);
        EXPECT_TRUE(o) << error;
        Runner runner(std::move(*o));
        return runner.run();
    }
};

// Exit status 0 is a run without engine errors, 1 a run that had one, and 2 a run that could not
// start because its scene or autopilot name is unknown.
TEST_F(CoreRunnerRun, ExitStatusAndAutopilot) {
    LogCapture capture;
    EXPECT_EQ(run({"--scene", "RunnerQuiet", "--frames", "5", "--arg", "level=4"}), 0);
    EXPECT_EQ(Runner::arg("level"), "4");
    EXPECT_EQ(Runner::arg("missing"), std::nullopt);
    EXPECT_EQ(run({"--scene", "RunnerFaulty", "--frames", "5"}), 1);
    EXPECT_EQ(run({"--scene", "NoSuchScene"}), 2);
    EXPECT_EQ(run({"--scene", "RunnerQuiet", "--autopilot", "NoSuchPilot"}), 2);
    g_pilotStarts = g_pilotEnds = 0;
    EXPECT_EQ(run({"--scene", "RunnerQuiet", "--autopilot", "QuitAtTen"}), 0);
    EXPECT_EQ(g_pilotStarts, 10);
    EXPECT_EQ(g_pilotEnds, 10);
    bool summary = false;
    // The capture holds the lines of all five runs above. The comma ends the number, so a summary
    // of 100 frames would not match.
    for (const LogLine& l : capture.lines())
        if (l.text.rfind("summary: frames 10,", 0) == 0) summary = true;
    EXPECT_TRUE(summary);
}

// A headless run's dates are part of its replay: the wall clock starts at the same instant every
// run and moves with the run's own time.
TEST_F(CoreRunnerRun, AHeadlessRunsWallClockStartsAtAFixedDateAndFollowsTheRun) {
    std::vector<std::vector<DateTime>> runs;
    for (int i = 0; i < 2; ++i) {
        g_clockReads.clear();
        EXPECT_EQ(run({"--scene", "RunnerClock", "--frames", "121"}), 0);
        runs.push_back(g_clockReads);
    }
    // Stops here on a short list, since front() and back() below need elements.
    ASSERT_GE(runs[0].size(), 120u);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0].front().year(), 2026);
    EXPECT_EQ(runs[0].front().month(), 1);
    EXPECT_EQ(runs[0].front().day(), 1);
    EXPECT_EQ(runs[0].front().hour(), 10);
    // 121 frames have 120 steps between the first and the last, which at 60 a second is 2.0
    // seconds; the tolerance is three frames.
    EXPECT_NEAR((runs[0].back() - runs[0].front()).totalSeconds(), 2.0, 0.05);
    // The engine's reset brings the real clock back.
    Engine::reset();
    const DateTime afterRun = Clock::now();
    EXPECT_GT((afterRun - runs[0].front()).totalSeconds(), 1.0) << "still the virtual clock";
}

TEST_F(CoreRunnerRun, FailFastQuitsAtTheFirstEngineError) {
    LogCapture capture;
    // The scene faults when it starts, so of the 100 frames allowed the summary must report only
    // 2.
    EXPECT_EQ(run({"--scene", "RunnerFaulty", "--frames", "100", "--fail-fast"}), 1);
    bool early = false;
    for (const LogLine& l : capture.lines())
        if (l.text.rfind("summary: frames 2,", 0) == 0) early = true;
    EXPECT_TRUE(early);
}

TEST_F(CoreRunnerRun, AnExceptionEscapingAMainThreadCallbackIsOneEngineErrorAndTheQueueGoesOn) {
    LogCapture capture;
    g_postedAfterThrow = 0;
    EXPECT_EQ(run({"--scene", "RunnerThrowingPost", "--frames", "5"}), 1);
    EXPECT_EQ(g_postedAfterThrow, 1);
    // The fault neither shortens the run nor counts twice: all 5 frames, one engine error, exit 1.
    EXPECT_EQ(test::linesWith(capture, "summary: frames 5, engine errors 1, game errors 0, exit 1"), 1);
    EXPECT_EQ(test::linesWith(capture, "exception in a main-thread callback: posted fault"), 1);
}

TEST_F(CoreRunnerRun, TheSummaryCountsGameErrorLinesApartFromEngineErrors) {
    LogCapture capture;
    EXPECT_EQ(run({"--scene", "RunnerGameErrors", "--frames", "3"}), 0) << "game error lines keep the exit status";
    // Two logError calls make 2; the warning between them is not counted.
    EXPECT_EQ(test::linesWith(capture, "summary: frames 3, engine errors 0, game errors 2, exit 0"), 1);
    // A run with the log off writes no game lines, so it counts none.
    Engine::reset();
    // A second capture, because the first still holds the summary of the run above.
    LogCapture quiet;
    EXPECT_EQ(run({"--scene", "RunnerGameErrors", "--frames", "3", "--log", "off"}), 0);
    EXPECT_EQ(test::linesWith(quiet, "summary: frames 3, engine errors 0, game errors 0, exit 0"), 1);
}

}  // namespace
