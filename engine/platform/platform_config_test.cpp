/*
 * Checks how platform settings text becomes a PlatformConfig and which copy of platform.json wins,
 * then two helpers of the SDK layer: the JSON state file and the UTC text conversion. The parsing,
 * loading and state tests pass a Captured sink to the code under test and count its lines by
 * level, so the number of warnings and errors is part of the expected result. The loading tests
 * write into a temporary data folder and take the content folder from a PlatformHarness.
 */
#include "engine/platform/platform_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/sdk/state_file.h"
#include "engine/platform/sdk/utc_time.h"
#include "engine/platform/testing/platform_fixture.h"

namespace engine {
namespace {

// Collects log lines in arrival order. The sink keeps a pointer to this object, so a Captured must
// outlive every copy of its sink and stay at the same address while one is in use.
struct Captured {
    std::vector<std::pair<PlatformLogLevel, std::string>> lines;
    PlatformLogSink sink() {
        return [this](PlatformLogLevel l, const std::string& t) { lines.emplace_back(l, t); };
    }
    std::size_t count(PlatformLogLevel l) const {
        std::size_t n = 0;
        for (auto& [level, text] : lines) n += level == l;
        return n;
    }
};

TEST(PlatformConfigFile, ReadsValuesKeepsDefaultsAndWarnsOnBadOnes) {
    Captured log;
    PlatformConfig c = parsePlatformConfig(R"({
        "reachability": "carrier_data",
        "unknown_field": {"anything": 1},
        "consent": {"update": "error:server down", "form": "always", "user_choice": "decline", "latency": "slow"},
        "ads": {"pause_order": "before_opened", "default_unit": {"latency": 2},
                "units": {"hf": {"load": ["no_fill", "fill"]}},
                "pause_schedule": [{"at": 3, "event": "background"}, {"at": 4, "event": "foreground"}]},
        "analytics": {"collection": "yes", "dependency_status": "unavailable_missing"},
        "remote_config": {"max_fetches": -2, "window_seconds": 60}
    })", log.sink());
    EXPECT_EQ(c.reachability, Reachability::CarrierData);
    EXPECT_EQ(c.consent.updateError, "server down");
    EXPECT_EQ(c.consent.form, ConsentFormMode::Always);
    EXPECT_FALSE(c.consent.userConsents);
    EXPECT_DOUBLE_EQ(c.consent.latency, 0.5) << "bad value keeps the default";
    EXPECT_EQ(c.ads.pauseOrder, PauseOrder::BeforeOpened);
    ASSERT_EQ(c.ads.units.count("hf"), 1u);
    // The unit gives only `load`, so the latency of 2.0 below comes from default_unit and not from
    // the 1.0 built into AdUnitScript.
    EXPECT_EQ(c.ads.units["hf"].load, (std::vector<std::string>{"no_fill", "fill"}));
    EXPECT_DOUBLE_EQ(c.ads.units["hf"].latency, 2.0) << "units start from the default unit";
    ASSERT_EQ(c.ads.pauseSchedule.size(), 2u);
    EXPECT_FALSE(c.ads.pauseSchedule[1].background);
    EXPECT_TRUE(c.analytics.collection);
    EXPECT_EQ(c.analytics.dependencyStatus, "unavailable_missing");
    // -2 is refused and the built-in 5 stays, while window_seconds in the same object is still
    // taken: one bad value does not spoil its neighbours.
    EXPECT_EQ(c.remoteConfig.maxFetches, 5);
    EXPECT_DOUBLE_EQ(c.remoteConfig.windowSeconds, 60.0);
    // The exact count also proves that unknown_field passes without a warning.
    EXPECT_EQ(log.count(PlatformLogLevel::Warning), 3u);  // latency, collection, max_fetches
    EXPECT_EQ(log.count(PlatformLogLevel::Error), 0u);
}

TEST(PlatformConfigFile, MalformedTextGivesDefaultsAndAnErrorLine) {
    // The second text is valid JSON with the wrong root type, so a root that is not an object must
    // fail like broken or empty text.
    for (const char* text : {"{ not json", "[1, 2]", ""}) {
        SCOPED_TRACE(text);
        Captured log;
        PlatformConfig c = parsePlatformConfig(text, log.sink());
        EXPECT_EQ(c.reachability, Reachability::LocalNetwork);
        EXPECT_EQ(c.ads.defaultUnit.load, (std::vector<std::string>{"fill"}));
        EXPECT_EQ(log.count(PlatformLogLevel::Error), 1u);
    }
}

TEST(PlatformConfigFile, DataFolderCopyWinsOverTheContentOne) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    Captured log;
    EXPECT_EQ(loadPlatformConfig(folder.path(), h.contentFolder, log.sink()).ads.pauseOrder, PauseOrder::AfterOpened);
    EXPECT_EQ(log.lines.size(), 0u) << "the shipped file reads cleanly";
    // "none" differs from both the shipped value and the built-in default, so reading it back can
    // only mean the data folder copy was used.
    std::ofstream(folder.file("platform.json")) << R"({"ads": {"pause_order": "none"}})";
    EXPECT_EQ(loadPlatformConfig(folder.path(), h.contentFolder, log.sink()).ads.pauseOrder, PauseOrder::None);
}

TEST(PlatformStateFile, LinesGoToThePlatformSink) {
    test::TempFolder folder;
    Captured log;
    StateFile file(folder.path(), "s.json", log.sink());
    ASSERT_TRUE(file.save(R"({"a":1})"));
    std::int64_t a = 0;
    EXPECT_TRUE(file.load([&](const StoredValue& root) { a = root.integer("a", 0, 9).value_or(0); }));
    EXPECT_EQ(a, 1);

    // JSON cut off in the middle: load() must return false without a usable root, and the damaged
    // file must no longer stand under its own name afterwards.
    std::ofstream(folder.file("s.json")) << "{\"a\":";
    EXPECT_FALSE(file.load([](const StoredValue&) {}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("s.json")));

    // A plain file stands where the state folder should be, so no save into it can succeed. Both
    // saves report failure, but the repeated failure adds only one error line.
    std::ofstream(folder.file("blocker")) << "x";
    StateFile stuck(folder.file("blocker"), "s.json", log.sink());
    EXPECT_FALSE(stuck.save("{}"));
    EXPECT_FALSE(stuck.save("{}"));
    ASSERT_EQ(log.count(PlatformLogLevel::Error), 2u) << "one for the damage, one for the unwritable folder";
    for (const auto& [level, text] : log.lines) EXPECT_TRUE(text.starts_with("platform: ")) << text;
}

TEST(PlatformConfigFile, UnreadableDataFolderCopyIsIgnoredAndLeftInPlace) {
    test::TempFolder folder;
    test::PlatformHarness h(folder.path());
    // The brackets balance, so this text is well-formed JSON and has to be refused for its depth
    // of 10000 alone. The other two texts cover a cut-off object and a root of the wrong type.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    for (const std::string& text : {std::string("{\"ads\": "), deep, std::string("[1]")}) {
        // Keeps the failure trace short; the nested text is 20000 characters long.
        SCOPED_TRACE(text.substr(0, 20));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load reads the file.
        std::ofstream(folder.file("platform.json"), std::ios::trunc) << text;
        Captured log;
        PlatformConfig c = loadPlatformConfig(folder.path(), h.contentFolder, log.sink());
        EXPECT_EQ(c.ads.pauseOrder, PauseOrder::AfterOpened) << "the shipped file is used";
        EXPECT_EQ(log.count(PlatformLogLevel::Error), 1u);
        EXPECT_TRUE(std::filesystem::exists(folder.file("platform.json")));
    }
}

TEST(PlatformUtcTime, FormatsAndParsesCultureFreeText) {
    // The cases cover the epoch, a present-day time, the leap day of 2000 (a century year that
    // divides by 400) and -1, which must fall on the last second of 1969. Each pair is checked in
    // both directions.
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{0, "1970-01-01T00:00:00Z"}, {1767261600, "2026-01-01T10:00:00Z"}, {951782400, "2000-02-29T00:00:00Z"},
                 {-1, "1969-12-31T23:59:59Z"}};
    for (const Case& c : cases) {
        EXPECT_EQ(formatUtc(c.seconds), c.text);
        EXPECT_EQ(parseUtc(c.text), c.seconds);
    }
    // In turn: empty text, a day that February lacks, a blank in place of the T with no closing Z,
    // an hour past 23, and letters for the year. Parsing must return no value rather than a
    // corrected time.
    for (const char* bad : {"", "2026-02-30T00:00:00Z", "2026-01-01 10:00:00", "2026-01-01T25:00:00Z", "abcd-01-01T00:00:00Z"})
        EXPECT_EQ(parseUtc(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace engine
