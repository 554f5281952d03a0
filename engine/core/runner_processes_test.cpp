// Runs of the game in real processes: the data-folder lock between instances, and a run killed at
// random moments while it writes preferences and analytics. Children are forked from the test
// process and run the runner on a folder of their own; each test takes a few seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/folder_lock.h"
#include "engine/data/prefs.h"
#include "engine/data/stored_file.h"
#include "engine/platform/analytics/analytics_service.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/testing/lcg.h"
#include "engine/testing/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Where a writer child reports each value it saved (after the save returned).
int g_ackFd = -1;

// Each frame: one counter and one text saved, one analytics event logged, then the counter
// reported to the test.
class StoredStateWriter : public Component {
    ENGINE_COMPONENT(StoredStateWriter, Component)
protected:
    void onFrame() override {
        const int n = Prefs::getInt("counter") + 1;
        Prefs::setInt("counter", n);
        Prefs::setString("text" + std::to_string(n % 40), std::string(static_cast<size_t>(n % 300), 'x'));
        if (!Prefs::save()) return;
        Platform* platform = PlatformRuntime::current();
        if (!platform) return;
        platform->analytics().log("tick", "n", n);
        if (::write(g_ackFd, &n, sizeof n) != sizeof n) std::_Exit(3);
    }
};

// Saves one value at start, as a purchase or an achievement would.
class SavesOnce : public Component {
    ENGINE_COMPONENT(SavesOnce, Component)
protected:
    void onStart() override {
        Prefs::setInt("Coins", 5);
        Prefs::save();
    }
};

ENGINE_SCENE(ProcessIdle) {}
ENGINE_SCENE(ProcessSavesOnce) { SceneObject::create("Saver")->add<SavesOnce>(); }
ENGINE_SCENE(ProcessStoredWriter) { SceneObject::create("Writer")->add<StoredStateWriter>(); }

// Forks a child that runs the runner with `argv` (plus --data) and exits with its status. The
// child's stdout is dropped; its stderr goes to `errFd` when given.
pid_t spawnRun(std::vector<std::string> argv, const std::string& data, int errFd = -1, int ackFd = -1) {
    Engine::reset();  // no worker or SDK thread alive across the fork
    argv.push_back("--data");
    argv.push_back(data);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errFd >= 0 ? errFd : null, STDERR_FILENO);
    g_ackFd = ackFd;
    std::string error;
    auto options = Runner::parse(argv, error);
    if (!options) std::_Exit(100);
    Runner runner(std::move(*options));
    std::_Exit(runner.run());
}

int waitStatus(pid_t pid, bool& signalled) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    signalled = WIFSIGNALED(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunnerProcesses, ASecondInstanceOnTheFolderExitsWith2AndAKilledHolderReleasesIt) {
    test::TempFolder folder;
    const pid_t first = spawnRun({"--scene", "ProcessIdle"}, folder.path());
    // The first instance holds the folder once its id is in the lock file.
    const std::string lockFile = folder.file(DataFolderLock::fileName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (test::fileText(lockFile) != std::to_string(first) + "\n" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(test::fileText(lockFile), std::to_string(first) + "\n");

    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t second = spawnRun({"--scene", "ProcessIdle", "--frames", "5"}, folder.path(), err[1]);
    ::close(err[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
    ::close(err[0]);
    bool signalled = false;
    EXPECT_EQ(waitStatus(second, signalled), 2);
    EXPECT_EQ(message, "app: the data folder " + folder.path() + " is in use by another instance of the game (process " +
                           std::to_string(first) + ")\n");
    EXPECT_FALSE(fs::exists(folder.file("log.previous.txt"))) << "the second instance touched nothing";

    ::kill(first, SIGKILL);
    waitStatus(first, signalled);
    EXPECT_TRUE(signalled);
    const pid_t third = spawnRun({"--scene", "ProcessIdle", "--frames", "5"}, folder.path());
    EXPECT_EQ(waitStatus(third, signalled), 0) << "the lock died with its holder";
}

// A save that cannot reach the file is an engine error: the run ends with status 1.
TEST(RunnerProcesses, AFailedSaveMakesTheExitStatus1WithItsErrorLine) {
    struct Row {
        const char* name;
        bool immutable;  // else: a data folder that cannot be made
    };
    for (const Row& row : {Row{"a data folder that cannot be made", false}, Row{"an immutable store", true}}) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        std::string data = folder.file("data");
        std::vector<std::string> locked;
        if (row.immutable) {
            Prefs::open(data);
            Prefs::setInt("Coins", 1);
            ASSERT_TRUE(Prefs::save());
            Prefs::close();
            locked = {data, data + "/prefs.sqlite3"};
            if (!test::setImmutable(data, true)) GTEST_SKIP() << "the immutable flag cannot be set here";
            test::setImmutable(locked[1], true);
        } else {
            std::ofstream(folder.file("plain")) << "x";
            data = folder.file("plain") + "/data";
        }
        LogCapture log;
        std::string error;
        auto options = Runner::parse({"--scene", "ProcessSavesOnce", "--frames", "5", "--data", data}, error);
        ASSERT_TRUE(options) << error;
        Runner runner(std::move(*options));
        EXPECT_EQ(runner.run(), 1);
        for (const std::string& p : locked) test::setImmutable(p, false);
        EXPECT_TRUE(log.contains("engine error: Prefs: save failed"));
        EXPECT_TRUE(log.contains("summary: frames 5, engine errors 1, game errors 0, exit 1"));
        Engine::reset();
    }
}

TEST(RunnerProcesses, TwoLocksInOneProcessExcludeEachOtherToo) {
    test::TempFolder folder;
    DataFolderLock a, b;
    std::string holder;
    ASSERT_EQ(a.acquire(folder.path(), holder), DataFolderLock::Result::Locked);
    EXPECT_EQ(b.acquire(folder.path(), holder), DataFolderLock::Result::Busy);
    EXPECT_EQ(holder, std::to_string(::getpid()));
    a.release();
    EXPECT_EQ(b.acquire(folder.path(), holder), DataFolderLock::Result::Locked);
    std::ofstream(folder.file(DataFolderLock::fileName)) << "\x1b[2J; rm -rf /";
    DataFolderLock c;
    EXPECT_EQ(c.acquire(folder.path(), holder), DataFolderLock::Result::Busy);
    EXPECT_EQ(holder, "unknown") << "only digits are read from the file";
}

// 20 kills at random moments of a run that saves preferences and logs analytics every frame.
TEST(RunnerProcesses, KillsAtRandomMomentsLoseNothingSavedAndGlueNoLines) {
    test::TempFolder folder;
    test::Lcg lcg{2024};
    const std::string events = folder.file("analytics_events.jsonl");
    const std::string rotated = folder.file("analytics_events.1.jsonl");
    int lastSaved = 0;
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t child = spawnRun({"--scene", "ProcessStoredWriter"}, folder.path(), -1, acks[1]);
        ::close(acks[1]);
        // Wait for the first saved value, so the kill falls among the writes, then a random moment.
        pollfd p{acks[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the writer never saved";
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(lcg.range(0.0f, 40000.0f))));
        ::kill(child, SIGKILL);
        bool signalled = false;
        waitStatus(child, signalled);
        ASSERT_TRUE(signalled);
        int value = 0;
        while (::read(acks[0], &value, sizeof value) == sizeof value) lastSaved = value;
        ::close(acks[0]);

        // The store is intact and holds every value saved before the kill.
        Prefs::open(folder.path());
        EXPECT_TRUE(Prefs::isPersistent());
        for (const auto& e : fs::directory_iterator(folder.path()))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
        const int stored = Prefs::getInt("counter");
        EXPECT_GE(stored, lastSaved);
        EXPECT_LE(stored, lastSaved + 1) << "at most the save the kill interrupted";
        EXPECT_EQ(Prefs::getString("text" + std::to_string(lastSaved % 40)).size(), static_cast<size_t>(lastSaved % 300));
        Prefs::close();
        lastSaved = stored;

        // Every analytics line holds one record, but for lines cut by a kill, and the last logged
        // event is there.
        bool found = false;
        int damaged = 0;
        for (const std::string& file : {rotated, events}) {
            const std::string text = test::fileText(file);
            for (size_t at = 0, end; at < text.size(); at = end + 1) {
                end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                const std::string line = text.substr(at, end - at);
                EXPECT_EQ(line.find("{\"sequence\"", 1), std::string::npos) << "glued: " << line;
            }
            const JsonLines lines = readJsonLines(file);
            damaged += lines.damaged;
            for (const JsonValue& r : lines.records)
                if (const JsonValue* params = r.find("parameters"))
                    if (const JsonValue* n = params->find("n"); n && n->asInt() == value) found = true;
        }
        EXPECT_TRUE(found) << "the event of the last reported value " << value;
        EXPECT_LE(damaged, kill + 1);
    }
    EXPECT_GT(lastSaved, 20) << "the children did write";
}

}  // namespace
}  // namespace engine
