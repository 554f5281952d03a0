/*
 * Checks the remote configuration service against a server played by a JSON file in the data
 * folder, whose `respond` list chooses the outcome of each fetch. A test starts a task, settles
 * the scheduler and then looks at the task, the last fetch and the visible values. Two clocks
 * matter: scheduler time lets tasks finish, while the harness wall clock decides cache age and
 * throttling. Relaunching on the same folder shows what is kept on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/remote_config/remote_config_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

struct RemoteFixture {
    // Members are destroyed in reverse order, so the platform goes first, while the harness and
    // the folder it uses still exist.
    test::TempFolder folder;
    test::PlatformHarness h{folder.path()};
    std::unique_ptr<Platform> p;
    PlatformConfig config;

    RemoteFixture() {
        // serverReads() counts journal entries, so the journal has to be on.
        config.journal = true;
        launch();
    }
    // The old platform is gone before the new one opens the same folder, as in a real restart.
    // Changes to `config` or the harness folders take effect only through this call.
    void launch() {
        p.reset();
        p = h.platform(config);
    }
    void server(const std::string& text) { std::ofstream(folder.file("remote_config_server.json")) << text; }
    RemoteConfigService& rc() { return p->remoteConfig(); }
    // One second covers the default fetch latency of 0.5 and the activation latency of 0.05
    // together, so fetchThenActivate() also finishes in one call.
    void settle() { h.runUntil(*p, p->scheduler().now() + 1.0); }
    // Counts fetches that reached the server; one answered from the cache adds no entry.
    std::size_t serverReads() const { return p->journal().count("remote_config", "fetch done"); }
};

TEST(PlatformRemoteConfig, ValuesBecomeVisibleOnlyWhenActivated) {
    RemoteFixture f;
    f.server(R"({"values": {"k": "5", "n": 2.5, "b": true}})");
    EXPECT_EQ(f.rc().getText("k"), "");
    auto task = f.rc().fetchThenActivate();
    EXPECT_EQ(f.rc().getText("k"), "") << "nothing changes inside the starting call";
    f.settle();
    ASSERT_TRUE(task.completed());
    EXPECT_TRUE(task.value());
    EXPECT_EQ(f.rc().getText("k"), "5");
    EXPECT_EQ(f.rc().getNumber("n"), 2.5);
    EXPECT_TRUE(f.rc().getBool("b"));
    EXPECT_EQ(f.rc().lastFetch().status, FetchStatus::Success);
    const auto fetchTime = f.rc().lastFetch().fetchTime;
    EXPECT_EQ(fetchTime, f.h.wallClock);

    // With the wall clock moved on, a fetch time stamped anew at launch would differ from the
    // saved one.
    f.h.wallClock += 100;
    f.launch();
    EXPECT_EQ(f.rc().getText("k"), "5") << "activated values outlive the launch";
    EXPECT_EQ(f.rc().lastFetch().fetchTime, fetchTime);
}

TEST(PlatformRemoteConfig, FetchedButNotActivatedStaysFetched) {
    RemoteFixture f;
    f.server(R"({"values": {"k": "1"}})");
    // A cache age of 0 makes the fetch go to the server however recent the last one was.
    auto fetch = f.rc().fetch(0);
    f.settle();
    EXPECT_TRUE(fetch.completed());
    EXPECT_EQ(f.rc().getText("k"), "");
    auto first = f.rc().activate();
    f.settle();
    auto second = f.rc().activate();
    f.settle();
    EXPECT_TRUE(first.value());
    EXPECT_FALSE(second.value()) << "nothing newer to copy";
}

TEST(PlatformRemoteConfig, YoungValuesAnswerFromTheCache) {
    RemoteFixture f;
    f.server(R"({"values": {"k": "1"}})");
    f.rc().fetch(0);
    f.settle();
    // The values are 10 seconds old, under the limit of 3600, so the count stays at 1. The later
    // jump makes them 3610 seconds old and the next fetch reads the server again.
    f.h.wallClock += 10;
    auto cached = f.rc().fetch(3600);
    f.settle();
    EXPECT_TRUE(cached.completed());
    EXPECT_EQ(f.serverReads(), 1u);
    f.h.wallClock += 3600;
    f.rc().fetch(3600);
    f.settle();
    EXPECT_EQ(f.serverReads(), 2u);
}

TEST(PlatformRemoteConfig, ThrottlingCountsServerFetchesInTheWindow) {
    RemoteFixture f;
    // The limit is read from the config handed over at launch, so the platform is started again
    // after the change.
    f.config.remoteConfig.maxFetches = 2;
    f.launch();
    f.server(R"({"values": {"k": "1"}})");
    const auto first = f.h.wallClock;
    f.rc().fetch(0);
    f.settle();
    f.h.wallClock += 60;
    f.rc().fetch(0);
    f.settle();
    f.h.wallClock += 60;
    auto third = f.rc().fetch(0);
    f.settle();
    EXPECT_TRUE(third.faulted());
    EXPECT_EQ(f.rc().lastFetch().reason, FetchFailureReason::Throttled);
    // The limit is 2 within the default window of 3600 seconds. Fetches at +0 and +60 fill it, the
    // one at +120 is refused, and the end is counted from the oldest fetch, which is the first to
    // leave the window.
    EXPECT_EQ(f.rc().lastFetch().throttleEnd, first + 3600);

    f.launch();
    auto again = f.rc().fetch(0);
    f.settle();
    EXPECT_TRUE(again.faulted()) << "the throttle log survives the launch";

    // At exactly +3600 the oldest fetch has left the window and only the one at +60 remains. That
    // this fetch passes also shows that the two refused attempts were not counted.
    f.h.wallClock = first + 3600;
    auto later = f.rc().fetch(0);
    f.settle();
    EXPECT_TRUE(later.completed());
}

TEST(PlatformRemoteConfig, EachServerOutcome) {
    // The task state and the recorded status are separate results: "pending" completes its task
    // yet leaves the status Pending, and "no_reason" faults without giving a reason. "throttled"
    // is the server's own refusal on a first fetch, well under the limit of 5, and it still sets
    // an end time.
    struct Case {
        const char* respond;
        TaskState task;
        FetchStatus status;
        FetchFailureReason reason;
        bool throttleEndSet;
    } cases[] = {
        {"ok", TaskState::Completed, FetchStatus::Success, FetchFailureReason::None, false},
        {"error", TaskState::Faulted, FetchStatus::Failure, FetchFailureReason::Error, false},
        {"no_reason", TaskState::Faulted, FetchStatus::Failure, FetchFailureReason::None, false},
        {"cancelled", TaskState::Cancelled, FetchStatus::Failure, FetchFailureReason::None, false},
        {"pending", TaskState::Completed, FetchStatus::Pending, FetchFailureReason::None, false},
        {"throttled", TaskState::Faulted, FetchStatus::Failure, FetchFailureReason::Throttled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.respond);
        RemoteFixture f;
        // For "error" this gives {"values": {"k": "1"}, "respond": ["error"]}.
        f.server(std::string(R"({"values": {"k": "1"}, "respond": [")") + c.respond + "\"]}");
        auto task = f.rc().fetch(0);
        f.settle();
        EXPECT_EQ(task.status(), c.task);
        EXPECT_EQ(f.rc().lastFetch().status, c.status);
        EXPECT_EQ(f.rc().lastFetch().reason, c.reason);
        EXPECT_EQ(f.rc().lastFetch().throttleEnd, c.throttleEndSet ? f.h.wallClock + 3600 : 0);
    }
}

TEST(PlatformRemoteConfig, OutcomesAreConsumedOneAFetchTheLastRepeating) {
    RemoteFixture f;
    f.server(R"({"values": {"k": "1"}, "respond": ["error", "ok"]})");
    std::vector<TaskState> states;
    for (int i = 0; i < 3; ++i) {
        // Age 0 sends each round to the server, so a cached answer cannot stand in for an outcome.
        // Two outcomes over three fetches give error, ok, ok.
        auto t = f.rc().fetch(0);
        f.settle();
        states.push_back(t.status());
    }
    EXPECT_EQ(states, (std::vector<TaskState>{TaskState::Faulted, TaskState::Completed, TaskState::Completed}));
}

TEST(PlatformRemoteConfig, BrokenServerOrOfflineFaultsAndKeepsTheActiveSet) {
    struct Case {
        const char* name;
        const char* server;  // nullptr: no file
        bool offline;
    } cases[] = {{"missing file", nullptr, false}, {"malformed file", "{not json", false}, {"offline", R"({"values":{}})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteFixture f;
        // The path does not exist, so removing the server file from the data folder really leaves
        // none to read.
        f.h.contentFolder = f.folder.file("no-content");  // no content copy to fall back on
        f.launch();
        f.server(R"({"values": {"k": "old"}})");
        // Activates a known value first, so the test can show that the failed fetch leaves it in
        // place.
        f.rc().fetchThenActivate();
        f.settle();
        ASSERT_EQ(f.rc().getText("k"), "old");
        std::filesystem::remove(f.folder.file("remote_config_server.json"));
        if (c.server) f.server(c.server);
        // This case has a well-formed server file, so the fault can come only from the lost
        // connection.
        if (c.offline) f.p->setReachability(Reachability::NotReachable);
        auto task = f.rc().fetch(0);
        // Read before settling: starting a fetch already replaces the earlier Success with
        // Pending.
        EXPECT_EQ(f.rc().lastFetch().status, FetchStatus::Pending) << "in flight";
        f.settle();
        EXPECT_TRUE(task.faulted());
        EXPECT_EQ(f.rc().lastFetch().reason, FetchFailureReason::Error);
        EXPECT_EQ(f.rc().getText("k"), "old");
    }
}

TEST(PlatformRemoteConfig, ReadsFallBackToDefaultsThenToNothing) {
    RemoteFixture f;
    // Defaults are held as text and converted on read: "on" becomes true and "3" becomes 3.0. A
    // key with no default reads as false, empty text or no number, according to the getter.
    f.rc().setDefaults({{"flag", "on"}, {"count", "3"}});
    EXPECT_TRUE(f.rc().getBool("flag"));
    EXPECT_EQ(f.rc().getNumber("count"), 3.0);
    EXPECT_FALSE(f.rc().getBool("missing"));
    EXPECT_EQ(f.rc().getText("missing"), "");
    EXPECT_EQ(f.rc().getNumber("missing"), std::nullopt);
    for (const char* yes : {"TRUE", "1", "yes", "On"}) EXPECT_TRUE(remoteTextIsTrue(yes)) << yes;
    // "2" is false: only the listed words count as true, not just any number other than zero.
    for (const char* no : {"false", "0", "", "abc", "2"}) EXPECT_FALSE(remoteTextIsTrue(no)) << no;
}

TEST(PlatformRemoteConfig, NeedsAvailableDependencies) {
    RemoteFixture f;
    f.config.analytics.dependencyStatus = "unavailable_missing";
    f.launch();
    auto fetch = f.rc().fetch(0);
    // Checked without settling, because the task is already faulted when fetch() returns.
    EXPECT_TRUE(fetch.faulted());
    EXPECT_EQ(fetch.error(), "not available");
    EXPECT_TRUE(f.rc().activate().faulted());
}

TEST(PlatformRemoteConfig, DamagedStateFileIsMovedAsideAndStartsEmpty) {
    RemoteFixture f;
    // The platform is stopped before its state file is overwritten, so the cut-off JSON is what
    // the next launch reads.
    f.p.reset();
    std::ofstream(f.folder.file("remote_config.json")) << "{\"active\": {\"k\": ";
    f.launch();
    EXPECT_EQ(f.rc().getText("k"), "");
    bool aside = false;
    // The rest of the name after "damaged-" is not fixed here, so the file is found by its prefix.
    for (const auto& e : std::filesystem::directory_iterator(f.folder.path()))
        aside = aside || e.path().filename().string().starts_with("remote_config.json.damaged-");
    EXPECT_TRUE(aside);
    // Exactly one error line: the damage is reported once, and the launch goes on with an empty
    // set.
    EXPECT_EQ(f.h.countLog(PlatformLogLevel::Error, "remote_config.json: not valid JSON"), 1u);
}

}  // namespace
}  // namespace engine
