// Damaged and hostile state files of the simulated services: every one is read through the
// stored-file reader, so a bad file never throws, is moved aside with one error line, and the
// services start from their defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/ads/consent_service.h"
#include "engine/platform/remote_config/remote_config_service.h"
#include "engine/platform/store/store_service.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Counts the files whose names begin with the given name plus ".damaged-", the form a rejected
// file is moved to.
int damagedCopies(const test::TempFolder& folder, const std::string& file) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder.path()))
        n += e.path().filename().string().starts_with(file + ".damaged-");
    return n;
}

// One damaged file: the name it is written under and its exact contents.
struct StateFileRow {
    const char* file;
    std::string text;
};

// Well-formed JSON, 10000 arrays deep: it is the depth that makes the file bad, not the syntax.
std::string deep() { return "{\"x\":" + std::string(10000, '[') + std::string(10000, ']') + "}"; }

TEST(PlatformStateFiles, BadFilesAreMovedAsideAndTheServicesStartFromDefaults) {
    // The rows cover wrong member types, wrong element types inside a list, a root that is not an
    // object, cut-off and empty text, and deep nesting.
    const StateFileRow rows[] = {
        {"analytics.json", R"({"launches":null})"},
        {"analytics.json", R"({"launches":"7"})"},
        {"analytics.json", "{\"launches\":"},
        {"analytics.json", deep()},
        {"consent.json", R"({"status":1})"},
        {"consent.json", R"({"status":"obtained","choice":false})"},
        {"consent.json", "[]"},
        {"store.json", R"({"owned":"sword"})"},
        {"store.json", R"({"owned":["sword",3]})"},
        {"store.json", ""},
        {"remote_config.json", R"({"active":{"k":null}})"},
        {"remote_config.json", R"({"active":[]})"},
        {"remote_config.json", R"({"active_version":"1"})"},
        {"remote_config.json", R"({"fetch_time":true})"},
        {"remote_config.json", R"({"last_status":0})"},
        {"remote_config.json", R"({"last_reason":{}})"},
        {"remote_config.json", R"({"throttle_end":[1]})"},
        {"remote_config.json", R"({"throttle_log":[1,"2"]})"},
        {"remote_config.json", deep()},
    };
    for (const StateFileRow& row : rows) {
        // Cut to 40 characters, because the deep rows hold over 20000.
        SCOPED_TRACE(std::string(row.file) + " " + row.text.substr(0, 40));
        // A new folder for each row, so the copy counts below come from this file alone.
        test::TempFolder folder;
        std::ofstream(folder.file(row.file), std::ios::binary) << row.text;
        test::PlatformHarness h(folder.path());
        // The services load their files while the platform is built, so creating and destroying it
        // is enough.
        h.platform({}).reset();
        EXPECT_EQ(h.countLog(PlatformLogLevel::Error, folder.file(row.file) + ": "), 1u);
        EXPECT_EQ(damagedCopies(folder, row.file), 1);

        // A second start in the same folder finds the damaged file gone from its place, so it logs
        // no error or warning and makes no further copy.
        test::PlatformHarness again(folder.path());
        again.platform({}).reset();
        EXPECT_EQ(again.logLines(PlatformLogLevel::Error).size(), 0u) << "the next start is clean";
        EXPECT_EQ(again.logLines(PlatformLogLevel::Warning).size(), 0u);
        EXPECT_EQ(damagedCopies(folder, row.file), 1);
    }
}

TEST(PlatformStateFiles, ABadFileGivesDefaultsNotHalfOfItsValues) {
    test::TempFolder folder;
    // The status is fine, the next member is not: nothing of the file may count.
    std::ofstream(folder.file("store.json")) << R"({"owned":["sword",3]})";
    // The control case: 41 becomes 42 at start and is saved without the unknown member x.
    std::ofstream(folder.file("analytics.json")) << R"({"launches":41,"x":1})";
    // The null in throttle_log rejects the whole file, so even the well-typed welcome text is
    // lost.
    std::ofstream(folder.file("remote_config.json"))
        << R"({"active":{"welcome":"hi"},"active_version":3,"throttle_log":[1,null]})";
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    EXPECT_FALSE(p->store().owns("sword"));
    EXPECT_EQ(p->remoteConfig().getText("welcome"), "");
    EXPECT_EQ(test::fileText(folder.file("analytics.json")), R"({"launches":42})") << "a good file is used";
}

TEST(PlatformStateFiles, OutOfRangeValuesAreResetWithAWarningAndTheRestKept) {
    test::TempFolder folder;
    // 1e300 is a number, so the type is right and only the range is wrong: the count restarts from
    // 0 and this start makes it 1.
    std::ofstream(folder.file("analytics.json")) << R"({"launches":1e300})";
    // Two members are bad here, yet they share one warning that names the first and counts the
    // other; welcome survives.
    std::ofstream(folder.file("remote_config.json"))
        << R"({"active":{"welcome":"hi"},"active_version":-4,"last_status":"exploded"})";
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    EXPECT_EQ(test::fileText(folder.file("analytics.json")), R"({"launches":1})");
    EXPECT_EQ(p->remoteConfig().getText("welcome"), "hi");
    EXPECT_EQ(h.logLines(PlatformLogLevel::Error).size(), 0u);
    EXPECT_EQ(h.countLog(PlatformLogLevel::Warning, "launches: out of range"), 1u);
    EXPECT_EQ(h.countLog(PlatformLogLevel::Warning, "active_version: out of range (and 1 more)"), 1u);
    // An out-of-range value is not damage, so neither file is moved aside.
    EXPECT_EQ(damagedCopies(folder, "analytics.json") + damagedCopies(folder, "remote_config.json"), 0);
}

TEST(PlatformStateFiles, ADeepServerFileFailsTheFetchOnTheSdkThreadWithoutACrash) {
    test::TempFolder folder;
    // A million unclosed brackets; a parser that recursed once per level could exhaust the
    // thread's stack.
    std::ofstream(folder.file("remote_config_server.json")) << "{\"values\":" + std::string(1000000, '[');
    test::PlatformHarness h(folder.path());
    auto p = h.platform({});
    auto fetch = p->remoteConfig().fetch(0);
    h.runUntil(*p, 3.0);
    ASSERT_TRUE(fetch.faulted());
    EXPECT_EQ(h.countLog(PlatformLogLevel::Error, "nesting deeper than 256 levels; the fetch fails"), 1u);
    EXPECT_TRUE(fs::exists(folder.file("remote_config_server.json"))) << "the stand-in is the developer's, left in place";
}

}  // namespace
}  // namespace engine
