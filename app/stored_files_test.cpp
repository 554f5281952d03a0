// The game against damaged and hostile files in its data folder: each row puts one bad file in a
// fresh folder, runs the app (the binary beside this test) for 300 frames and checks that it
// exits 0 or 1 without a signal, that the file was moved aside or ignored as its reader states,
// and that the next run starts clean.
//
// The files the engine and the game read from the data folder today:
//   prefs.sqlite3               the preference store (damage rows here; foreign, newer and failed
//                               saves in engine/data/prefs_test.cpp)
//   analytics.json              launches                        state file: moved aside
//   consent.json                status, choice                  state file: moved aside
//   store.json                  owned                           state file: moved aside
//   remote_config.json          active, fetched, active_version, fetched_version, fetch_time,
//                               last_status, last_reason, throttle_end, throttle_log
//                                                               state file: moved aside
//   platform.json               the developer's copy of the service script: left in place and
//                               ignored when it cannot be read, a bad value keeps its default
//   remote_config_server.json   the developer's server stand-in, read at each fetch: left in
//                               place, the fetch fails (run with the PlatformDemo scene, which
//                               fetches)
//   navcache/*.navmesh          baked meshes: checked by their checksum, rebaked when it fails
//                               (content/scenes/nav_cache_test.cpp)
//   game.lock                   only its digits are read (engine/core/runner_processes_test.cpp)
// Written but never read back by the game: log.txt and log.previous.txt, analytics_events.jsonl
// and analytics_events.1.jsonl, purchases.jsonl, screenshots/.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/testing/app_process.h"
#include "engine/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

enum class Expect {
    MovedAside,  // a "<file>.damaged-<time>" copy holds the bad text (or the folder)
    Reset,       // a value out of range: one warning, the file kept
    Ignored,     // a developer's file: left as it is, one error line per read
    Warned,      // a developer's file with a bad value: left as it is, a warning, defaults kept
    Reused,      // read as an empty store and used from then on
};

struct StoredFileCase {
    const char* name;
    const char* file;
    std::string text;  // "<folder>": a folder in the file's place
    Expect expect;
    const char* scene = nullptr;  // default: the start scene
};

const std::string kFolder = "<folder>";
const std::string kDeep = "{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}";

std::vector<StoredFileCase> cases() {
    std::vector<StoredFileCase> out;
    // What every JSON file gets: text that is not JSON, NaN, too deep, empty, a folder.
    auto common = [&](const char* file, Expect bad, const char* scene = nullptr) {
        out.push_back({"invalid JSON", file, "{\"a\": [1, 2", bad, scene});
        out.push_back({"NaN text", file, "{\"a\": NaN}", bad, scene});
        out.push_back({"nesting 10000 deep", file, kDeep, bad, scene});
        out.push_back({"empty file", file, "", bad, scene});
        out.push_back({"a folder in its place", file, kFolder, bad, scene});
    };
    common("analytics.json", Expect::MovedAside);
    out.push_back({"launches wrong type", "analytics.json", R"({"launches":null})", Expect::MovedAside});
    out.push_back({"launches huge number", "analytics.json", R"({"launches":1e300})", Expect::Reset});

    common("consent.json", Expect::MovedAside);
    out.push_back({"status wrong type", "consent.json", R"({"status":["obtained"]})", Expect::MovedAside});
    out.push_back({"choice wrong type", "consent.json", R"({"status":"obtained","choice":1})", Expect::MovedAside});
    out.push_back({"status huge number", "consent.json", R"({"status":1e308})", Expect::MovedAside});
    out.push_back({"status out of range", "consent.json", R"({"status":"stolen","choice":"decline"})", Expect::Reset});

    common("store.json", Expect::MovedAside);
    out.push_back({"owned wrong type", "store.json", R"({"owned":{"sword":true}})", Expect::MovedAside});
    out.push_back({"owned entry wrong type", "store.json", R"({"owned":["sword",null]})", Expect::MovedAside});
    out.push_back({"owned entry huge number", "store.json", R"({"owned":[1e308]})", Expect::MovedAside});

    common("remote_config.json", Expect::MovedAside);
    for (const char* field : {"active", "fetched", "active_version", "fetched_version", "fetch_time", "last_status",
                              "last_reason", "throttle_end", "throttle_log"})
        out.push_back({"field wrong type", "remote_config.json", std::string("{\"") + field + "\":{\"x\":[]}}",
                       Expect::MovedAside});
    out.push_back({"version huge number", "remote_config.json", R"({"active_version":1e300})", Expect::Reset});

    common("platform.json", Expect::Ignored);
    for (const char* field :
         {"reachability", "journal", "consent", "ads", "analytics", "remote_config", "review", "store"})
        out.push_back({"field wrong type", "platform.json", std::string("{\"") + field + "\":[null]}", Expect::Warned});
    // Far past any latency: a warning naming the field, the default kept.
    out.push_back({"latency huge number", "platform.json", R"({"analytics":{"latency":1e300}})", Expect::Warned});

    common("remote_config_server.json", Expect::Ignored, "PlatformDemo");
    out.push_back({"values wrong type", "remote_config_server.json", R"({"values":[1]})", Expect::Ignored, "PlatformDemo"});
    out.push_back({"respond wrong type", "remote_config_server.json", R"({"values":{},"respond":"ok"})",
                   Expect::Ignored, "PlatformDemo"});
    out.push_back({"value huge number", "remote_config_server.json", R"({"values":{"welcome_message":1e308}})",
                   Expect::Reused, "PlatformDemo"});

    out.push_back({"random bytes", "prefs.sqlite3", std::string(3000, '\xA5'), Expect::MovedAside});
    out.push_back({"empty file", "prefs.sqlite3", "", Expect::Reused});
    out.push_back({"a folder in its place", "prefs.sqlite3", kFolder, Expect::MovedAside});
    return out;
}

using engine::test::AppRun;

AppRun runApp(const std::string& data, const char* scene, int frames) {
    std::vector<std::string> args = {"--data", data, "--frames", std::to_string(frames)};
    if (scene) args.insert(args.end(), {"--scene", scene});
    return engine::test::runApp(args, data + ".out");
}

class AppStoredFiles : public ::testing::TestWithParam<StoredFileCase> {};

TEST_P(AppStoredFiles, TheGameRunsTheFileIsHandledAndTheNextRunIsClean) {
    const StoredFileCase& c = GetParam();
    ASSERT_TRUE(fs::exists(engine::test::appPath())) << "build the app target";
    engine::test::TempFolder folder;
    const std::string data = folder.file("data");
    fs::create_directories(data);
    const fs::path bad = fs::path(data) / c.file;
    if (c.text == kFolder) fs::create_directories(bad / "inner");
    else std::ofstream(bad, std::ios::binary) << c.text;

    const AppRun first = runApp(data, c.scene, c.scene ? 1200 : 300);
    ASSERT_TRUE(first.exited) << "ended by signal " << -first.status << "\n" << first.out.substr(0, 4000);
    EXPECT_TRUE(first.status == 0 || first.status == 1) << first.status;
    const std::vector<std::string> about = first.linesWith(c.file);

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with(std::string(c.file) + ".damaged-")) aside.push_back(e.path());
    switch (c.expect) {
        case Expect::MovedAside:
            ASSERT_EQ(aside.size(), 1u) << first.out;
            if (c.text == kFolder) EXPECT_TRUE(fs::is_directory(aside[0] / "inner"));
            else EXPECT_EQ(engine::test::fileText(aside[0]), c.text);
            ASSERT_EQ(about.size(), 1u) << first.out;
            EXPECT_NE(about[0].find("Error: "), std::string::npos) << about[0];
            EXPECT_NE(about[0].find("moved aside as " + std::string(c.file) + ".damaged-"), std::string::npos) << about[0];
            break;
        case Expect::Reset:
        case Expect::Warned:
            EXPECT_TRUE(aside.empty());
            if (c.expect == Expect::Warned) {
                EXPECT_EQ(engine::test::fileText(bad), c.text) << "the developer's file is left as it is";
            }
            ASSERT_EQ(about.size(), 1u) << first.out;
            EXPECT_NE(about[0].find("Warning: "), std::string::npos) << about[0];
            break;
        case Expect::Ignored:
            EXPECT_TRUE(aside.empty());
            if (c.text == kFolder) EXPECT_TRUE(fs::is_directory(bad / "inner"));
            else EXPECT_EQ(engine::test::fileText(bad), c.text) << "left as it was";
            ASSERT_EQ(about.size(), 1u) << first.out;
            EXPECT_NE(about[0].find("Error: "), std::string::npos) << about[0];
            break;
        case Expect::Reused:
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(about.empty()) << about.front();
            break;
    }

    const AppRun next = runApp(data, c.scene, c.scene ? 1200 : 60);
    ASSERT_TRUE(next.exited) << next.out.substr(0, 4000);
    EXPECT_EQ(next.status, 0) << next.out;
    if (c.expect != Expect::Ignored && c.expect != Expect::Warned) {
        EXPECT_TRUE(next.linesWith(c.file).empty()) << next.out;
        EXPECT_EQ(next.out.find("Warning: "), std::string::npos) << next.out;
    }
}

std::string caseName(const ::testing::TestParamInfo<StoredFileCase>& param) {
    std::string n = std::string(param.param.file) + "_" + param.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + "_" + std::to_string(param.index);
}

INSTANTIATE_TEST_SUITE_P(App, AppStoredFiles, ::testing::ValuesIn(cases()), caseName);

}  // namespace
