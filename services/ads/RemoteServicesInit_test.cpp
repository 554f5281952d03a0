/*
 * Runs app launches against scripted server answers, then compares the logged lines and the values
 * `GameUtils` ends up with. `launch` prepares the folder, starts the platform, loads the scene,
 * lets three seconds pass and condenses the outcome into a `LaunchResult`. Activated remote values
 * live on in the folder, so calling `launch` again on the same `TempFolder` plays a later start of
 * the same installation. Number parsing, events with a parameter and the text log are tested
 * without `launch`.
 */
#include "services/ads/RemoteServicesInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/data/content.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/world.h"
#include "frontend/GameUtils.h"
#include "services/ads/AdsHandler.h"

namespace {

// What GameUtils holds after a launch, as one comparable text.
std::string remoteValues() {
    return std::string(GameUtils::Latest_DisableMainMenuInterstial ? "true" : "false") + " " +
           (GameUtils::Latest_DisableMainMenuInterstial_2 ? "true" : "false") + " " +
           (GameUtils::Latest_DisableMainMenuInterstial_3 ? "true" : "false") + " " +
           std::to_string(GameUtils::Latest_MP_ShowAdAfterDeathCount) + " " +
           std::to_string(GameUtils::Latest_ShowAd_AfterWavesCount);
}
// The three menu flags, then the death count 1 and the waves count 2, in the order `remoteValues`
// joins them.
const char* const kBuiltIn = "false false false 1 2";

// The services' own lines, with the times they carry cut off.
std::vector<std::string> serviceLines(const engine::LogCapture& log) {
    static const char* const prefixes[] = {"In Start", "Remote services", "Could not resolve", "Fetch", "Remote data",
                                           "Latest Fetch", "Remote value", "LogEvent"};
    std::vector<std::string> out;
    for (const engine::LogLine& line : log.lines()) {
        for (const char* prefix : prefixes) {
            // `rfind` with position 0 matches only at the start of the line, so "Fetch" takes in
            // "Fetching data..." but not "Latest Fetch call still pending.", which has its own
            // prefix.
            if (line.text.rfind(prefix, 0) != 0) continue;
            std::string text = line.text;
            // Times differ from run to run; cutting them off lets whole lines be compared for
            // equality.
            if (auto at = text.find("(last fetch time "); at != std::string::npos) text = text.substr(0, at) + "(last fetch time …).";
            if (auto at = text.find("throttled until "); at != std::string::npos) text = text.substr(0, at) + "throttled until …";
            out.push_back(text);
            break;
        }
    }
    return out;
}

struct LaunchResult {
    std::vector<std::string> lines;
    std::string values;
    size_t fetchCalls = 0;
    size_t serverReads = 0;
    size_t fetchesWithCacheAgeZeroOnMain = 0;
};

// One launch of the app on `folder`: the remote server answers with the stand-in file `server`
// (content/testdata/remote/); `platformFile` replaces the platform configuration when given.
LaunchResult launch(const engine::test::TempFolder& folder, const std::string& server,
                    const std::string& platformFile = {}, const std::function<void()>& afterwards = {}) {
    engine::test::World world;
    namespace fs = std::filesystem;
    const fs::path remote = fs::path(engine::Content::root()) / "testdata" / "remote";
    // Overwriting is needed because a later launch on the same folder finds the previous launch's
    // answers there.
    fs::copy_file(remote / (server + ".json"), folder.file("remote_config_server.json"), fs::copy_options::overwrite_existing);
    std::optional<engine::PlatformConfig> config;
    if (platformFile.empty()) {
        config = engine::PlatformConfig{};
        // The fetch counts in the result are read from the journal.
        config->journal = true;
        // A platform file left by an earlier launch on this folder must not carry over into one
        // that uses the default configuration.
        fs::remove(folder.file("platform.json"));
    } else {
        fs::copy_file(remote / (platformFile + ".json"), folder.file("platform.json"), fs::copy_options::overwrite_existing);
    }
    // With `platformFile` given, `config` is still empty here, and the settings come from the
    // platform.json just copied.
    engine::Platform& platform = engine::PlatformRuntime::start(folder.path(), config);
    // Must exist before the scene loads, or "In Start" would be missed.
    engine::LogCapture log;
    engine::Scenes::load("ServicesTest");
    world.runUntil(3.0);
    // Runs while the scene and the platform are still alive and before the lines are collected, so
    // whatever it logs is part of the result.
    if (afterwards) afterwards();
    LaunchResult r{serviceLines(log), remoteValues()};
    for (const engine::JournalEntry& e : platform.journal().find("remote_config", "fetch")) {
        ++r.fetchCalls;
        if (e.arguments == "cache_age=0" && e.thread == "main") ++r.fetchesWithCacheAgeZeroOnMain;
    }
    r.serverReads = platform.journal().count("remote_config", "fetch done");
    return r;
}

const std::vector<std::string> kStarted = {"In Start", "Remote services are ready to use.", "Fetching data..."};
std::vector<std::string> startLinesWith(std::vector<std::string> more) {
    std::vector<std::string> all = kStarted;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}
const char* const kLoaded = "Remote data loaded and ready (last fetch time …).";
const char* const kDeathsBad = "Remote value Latest_MP_ShowAdAfterDeathCount is not a whole number; the counts stay built-in";

// On the first launch `DisplayData` runs before the activation it did not wait for, so it reads an
// empty death count and stops. The activation finishes within the three seconds, and the second
// launch copies those values: "true false true 3 4".
TEST(RemoteServicesInit, FetchedValuesTakeEffectAtTheNextLaunch) {
    engine::test::TempFolder folder;
    const LaunchResult first = launch(folder, "all_valid");
    EXPECT_EQ(first.lines, startLinesWith({"Fetch completed successfully!", kLoaded, kDeathsBad}))
        << "a fresh install has nothing active: the first count reads as empty text";
    EXPECT_EQ(first.values, kBuiltIn);
    EXPECT_EQ(first.serverReads, 1u);
    EXPECT_EQ(first.fetchesWithCacheAgeZeroOnMain, 1u) << "one fetch, cache age 0, started on the main thread";

    const LaunchResult second = launch(folder, "all_valid");
    EXPECT_EQ(second.lines, startLinesWith({"Fetch completed successfully!", kLoaded}));
    EXPECT_EQ(second.values, "true false true 3 4");
    EXPECT_EQ(second.fetchesWithCacheAgeZeroOnMain, 1u);
}

// The first launch only makes the values active; the second one copies them. A bad death count
// leaves 1 and 2 although the flags were already stored, while a bad waves count still lets the
// death count become 3. With the keys missing the flags read false and the copy ends at the first
// count.
TEST(RemoteServicesInit, CountThatDoesNotParseStopsTheCopyThere) {
    struct Case {
        const char* server;
        const char* values;
    };
    for (const Case& c : {Case{"death_count_abc", "true false true 1 2"}, Case{"waves_count_x", "true false true 3 2"},
                          Case{"keys_missing", kBuiltIn}}) {
        SCOPED_TRACE(c.server);
        engine::test::TempFolder folder;
        launch(folder, c.server);
        const LaunchResult second = launch(folder, c.server);
        EXPECT_EQ(second.values, c.values);
        // Three start lines, the fetch result, the loaded line and the parse message. It is an
        // ASSERT because the next check indexes the sixth line.
        ASSERT_EQ(second.lines.size(), 6u);
        EXPECT_EQ(second.lines[5].rfind("Remote value ", 0), 0u) << "a line, nothing thrown";
    }
}

// The first line comes from the finished task and the second from `lastFetch`, which are separate
// sources: in the pending case the task has completed while the status still says pending. A
// failure whose reason is neither throttling nor an error adds no second line.
TEST(RemoteServicesInit, FailedFetchesAreLoggedAndCopyNothing) {
    struct Case {
        const char* server;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"throttled", {"Fetch encountered an error.", "Fetch throttled until …"}},
        {"failing_with_reason", {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
        {"failing_without_reason", {"Fetch encountered an error."}},
        {"pending", {"Fetch completed successfully!", "Latest Fetch call still pending."}},
        {"cancelled", {"Fetch canceled."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        engine::test::TempFolder folder;
        launch(folder, "all_valid");  // values are active from here on
        const LaunchResult second = launch(folder, c.server);
        EXPECT_EQ(second.lines, startLinesWith(c.after));
        // Usable values are active by now, so built-in ones here show that only a successful
        // status leads to `DisplayData`.
        EXPECT_EQ(second.values, kBuiltIn);
    }
}

// Two good launches come first so that active values exist; the third must still end with the
// built-in ones, because `OnDependencies` never reaches the fetch. The event goes through
// `AdsHandler`, and the service's exception has to end as a log line instead of reaching the
// caller.
TEST(RemoteServicesInit, UnavailableDependenciesStopTheStartButEventsStillReachTheService) {
    engine::test::TempFolder folder;
    launch(folder, "all_valid");
    launch(folder, "all_valid");
    const LaunchResult r = launch(folder, "all_valid", "platform_dependencies_unavailable", [] {
        ASSERT_TRUE(AdsHandler::instance);
        EXPECT_NO_THROW(AdsHandler::instance->LogEvent("EP1_Mission1_Started"));
    });
    EXPECT_EQ(r.lines, (std::vector<std::string>{"In Start",
                                                  "Could not resolve all remote services dependencies: missing_dependencies",
                                                  "LogEvent failed: analytics not available"}));
    EXPECT_EQ(r.fetchCalls, 0u);
    EXPECT_EQ(r.values, kBuiltIn);
}

TEST(RemoteServicesInit, WholeNumbersAreStrictDecimalWithin32Bits) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // An empty optional means the text must be refused. "2147483648" passes the cut-off inside the
    // digit loop, which lets INT_MAX + 1 through for the sake of the negative minimum, and is
    // refused by the final range check. The twenty nines stop at the tenth digit, long before
    // `long long` could overflow. The minimum is written as a subtraction because the literal
    // 2147483648 does not fit an `int`.
    const Case cases[] = {
        {"3", 3},          {"  +12 ", 12},        {"-7", -7},       {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},          {"2147483648", {}}, {"", {}},
        {"   ", {}},       {"+", {}},              {"4x", {}},       {"3.0", {}},
        {"1e3", {}},       {"0x10", {}},           {"1 2", {}},      {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::test::TempFolder folder;
        const std::string server = std::string(R"({"values": {"Latest_MP_ShowAdAfterDeathCount": ")") + c.text +
                                   R"(", "Latest_ShowAd_AfterWavesCount": "5"}, "respond": ["ok"]})";
        engine::test::World world;
        {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the platform starts.
            std::ofstream(folder.file("remote_config_server.json")) << server;
        }
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        engine::Scenes::load("ServicesTest");
        world.runUntil(3.0);  // fetched and activated
        // The copy made during start-up ran before activation; calling it again reads the new
        // values without a second launch.
        RemoteServicesInit::Instance->DisplayData();
        EXPECT_EQ(GameUtils::Latest_MP_ShowAdAfterDeathCount, c.value.value_or(1));
        // The waves text is a valid "5" in every case, so a 2 here shows that a refused death
        // count ended the copy before this key.
        EXPECT_EQ(GameUtils::Latest_ShowAd_AfterWavesCount, c.value ? 5 : 2);
    }
}

TEST(RemoteServicesInit, EventWithAParameterNeverFailsItsCaller) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "service throws" : "service writes");
        engine::test::World world;
        engine::test::TempFolder folder;
        engine::PlatformConfig config;
        config.analytics.logThrows = throws;
        engine::PlatformRuntime::start(folder.path(), config);
        RemoteServicesInit& services = *world.spawn<RemoteServicesInit>("Services");
        engine::LogCapture log;
        EXPECT_NO_THROW(services.LogEvent("ZombieWaveNo.3_Stareted", "wave", 3));
        // If the service threw and no file was written, the stream fails to open and `line` simply
        // stays empty.
        std::ifstream in(folder.file("analytics_events.jsonl"));
        std::string line;
        std::getline(in, line);
        if (throws) {
            EXPECT_TRUE(line.empty());
            EXPECT_TRUE(log.contains("LogEvent failed"));
        } else {
            EXPECT_NE(line.find(R"("name":"ZombieWaveNo.3_Stareted")"), std::string::npos) << line;
            // The value is expected as a bare JSON number, not as quoted text.
            EXPECT_NE(line.find(R"("wave":3)"), std::string::npos) << line;
        }
    }
}

TEST(RemoteServicesInit, DebugLogKeepsWholeTrailingLinesWithinTheLimit) {
    engine::test::World world;
    RemoteServicesInit& services = *world.spawn<RemoteServicesInit>("Services");
    const std::string line(1000, 'a');
    for (int i = 0; i < 20; ++i) services.DebugLog(std::to_string(i % 10) + line);
    EXPECT_LE(services.logText.size(), static_cast<size_t>(RemoteServicesInit::kMaxLogSize));
    EXPECT_EQ(services.logText.size(), 16u * 1002u) << "as many whole lines as fit";
    EXPECT_EQ(services.logText.front(), '4') << "the oldest lines went first";
    EXPECT_EQ(services.logText.back(), '\n');
    // Exact comparison works because 2147483648 is a power of two, which a float holds without
    // rounding.
    EXPECT_EQ(services.scrollViewVector.y, 2147483648.0f);
}

}  // namespace
