/*
 * Checks the analytics service through a platform built over a temporary folder, mostly by reading
 * back the JSON lines it wrote. The cases cover line content, switching collection, an unavailable
 * SDK, failed writes, launch numbering and file rotation. Each test makes its own folder, so
 * sequence and launch numbers start at 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/analytics/analytics_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

using nlohmann::json;

// A malformed line makes json::parse throw, which fails the test; a missing file gives an empty
// vector.
std::vector<json> readLines(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

TEST(PlatformAnalytics, EachLogIsOneJsonLine) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    // Platform time moves to 2.5 before logging, so real_time must be 2.5 while the UTC stamp is
    // still expected to read 10:00:00.
    p->advanceTo(2.5);
    p->analytics().log("level_start");
    p->analytics().log("level_end", "score", 1200);
    // Quotes, a backslash, braces and a percent sign would break the line or change the name if it
    // were pasted into JSON or used as a format.
    p->analytics().log("quote\"and\\{}%s");
    auto lines = readLines(folder.file("analytics_events.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["sequence"], 1);
    EXPECT_EQ(lines[0]["launch"], 1);
    EXPECT_EQ(lines[0]["time"], "2026-01-01T10:00:00Z");
    EXPECT_EQ(lines[0]["real_time"], 2.5);
    EXPECT_EQ(lines[1]["name"], "level_end");
    EXPECT_EQ(lines[1]["parameters"]["score"], 1200);
    EXPECT_EQ(lines[2]["name"], "quote\"and\\{}%s") << "names are data, not formats";
    EXPECT_EQ(lines[2]["parameters"], json::object());
}

TEST(PlatformAnalytics, CollectionOffWritesNothing) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    PlatformConfig c;
    c.analytics.collection = false;
    auto p = h.platform(c);
    // Collection starts off from the configuration, so this event is skipped without an error;
    // only "b" falls between the on and off calls.
    p->analytics().log("a");
    p->analytics().setCollection(true);
    p->analytics().log("b");
    p->analytics().setCollection(false);
    p->analytics().log("c");
    auto lines = readLines(folder.file("analytics_events.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "b");
}

TEST(PlatformAnalytics, UnavailableStatusIsReportedAndLogThrows) {
    // Either condition alone must make log throw: a status other than "available", or the
    // logThrows switch while the status is still "available".
    for (auto [status, throwsFault] : {std::pair{"unavailable_missing", false}, std::pair{"available", true}}) {
        SCOPED_TRACE(status);
        test::TempFolder folder;
        test::PlatformHarness h(folder.path());
        PlatformConfig c;
        c.analytics.dependencyStatus = status;
        c.analytics.logThrows = throwsFault;
        auto p = h.platform(c);
        std::string reported;
        bool onSdk = false;
        p->analytics().checkDependencies([&](const std::string& s) {
            reported = s;
            onSdk = p->scheduler().onSdkThread();
        });
        // The status arrives through a scheduled task, so time has to run before the callback has
        // filled reported and onSdk.
        h.runUntil(*p, 1.0);
        EXPECT_EQ(reported, status);
        EXPECT_TRUE(onSdk);
        EXPECT_THROW(p->analytics().log("x"), std::runtime_error);
        EXPECT_FALSE(std::filesystem::exists(folder.file("analytics_events.jsonl")));
    }
}

TEST(PlatformAnalytics, UnwritableFolderGivesOneErrorLineAndCountsDrops) {
    test::TempFolder folder;
    const std::string notAFolder = folder.file("occupied");
    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // service expects a folder, so its appends fail.
    std::ofstream(notAFolder) << "a file where the data folder should be";
    test::PlatformHarness h(notAFolder);
    auto p = h.platform({});
    p->analytics().log("a");
    p->analytics().log("b");
    // Both events are dropped, but only the first failure is logged.
    EXPECT_EQ(h.countLog(PlatformLogLevel::Error, "analytics_events.jsonl"), 1u);
    EXPECT_EQ(p->analytics().droppedEvents(), 2u);
}

TEST(PlatformAnalytics, SecondLaunchAppendsWithItsNumber) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    // Each platform call starts a new service over the same folder; the launch number carries over
    // through saved state, and the second event is appended after the first.
    h.platform({})->analytics().log("first");
    h.platform({})->analytics().log("second");
    auto lines = readLines(folder.file("analytics_events.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["launch"], 1);
    EXPECT_EQ(lines[1]["launch"], 2);
}

TEST(PlatformAnalytics, OverTheCapTheFileRotatesOnce) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    PlatformConfig c;
    // A line here takes a little over 100 bytes, so three fit in 400 and a fourth starts a new
    // file. The twelve events therefore end as sequences 7 to 9 in the older file and 10 to 12 in
    // the current one.
    c.analytics.maxFileBytes = 400;
    auto p = h.platform(c);
    for (int i = 0; i < 12; ++i) p->analytics().log("event", "i", i);
    const auto current = readLines(folder.file("analytics_events.jsonl"));
    const auto older = readLines(folder.file("analytics_events.1.jsonl"));
    EXPECT_LE(std::filesystem::file_size(folder.file("analytics_events.jsonl")), 400u);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(current.back()["parameters"]["i"], 11) << "the newest line is whole in the current file";
    // The two files must join without a gap: the last older sequence is directly followed by the
    // first current one.
    EXPECT_EQ(older.back()["sequence"].get<int>() + 1, current.front()["sequence"].get<int>());
    EXPECT_FALSE(std::filesystem::exists(folder.file("analytics_events.2.jsonl")));
}

}  // namespace
}  // namespace engine
