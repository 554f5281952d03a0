// Every scene of the content, run as the app runs it: 300 frames, twice with one seed. The two
// transcripts must be byte-identical, and every "Error:" line must be one the game writes by design
// (error_lines_allowed.txt beside this test: the texts the game's design gives at error level,
// and the faults a test fixture plants on purpose).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scenes.h"
#include "engine/testing/app_process.h"
#include "engine/testing/temp_folder.h"

namespace {

struct Allowed {
    std::string scene;  // empty: in every scene
    std::string text;   // what the text after "Error: " starts with (or ends with, or is)
    enum class Match { Start, End, Whole } match = Match::Start;

    bool allows(const std::string& scene_, const std::string& line) const {
        if (!scene.empty() && scene != scene_) return false;
        switch (match) {
        case Match::End: return line.ends_with(text);
        case Match::Whole: return line == text;
        case Match::Start: break;
        }
        return line.starts_with(text);
    }
};

std::vector<Allowed> allowedLines() {
    const char* root = std::getenv("SHOOTER_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/app/error_lines_allowed.txt");
    std::vector<Allowed> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Allowed a;
        if (line[0] == '@') {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            a.scene = line.substr(1, blank - 1);
            line = line.substr(blank + 1);
        }
        // "*text": the line ends with it (lines that begin with a name); "=text": the whole line.
        if (!line.empty() && (line[0] == '*' || line[0] == '=')) {
            a.match = line[0] == '*' ? Allowed::Match::End : Allowed::Match::Whole;
            line = line.substr(1);
        }
        a.text = line;
        out.push_back(std::move(a));
    }
    return out;
}

// The content's scenes (those registered with what they are; a test's own scenes say nothing).
std::vector<std::string> contentScenes() {
    std::vector<std::string> names;
    for (const std::string& name : engine::Scenes::registeredNames())
        if (engine::Scenes::info(name).kind != engine::SceneKind::Unsorted) names.push_back(name);
    return names;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

class SceneRun : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneRun, ReplaysIdenticallyAndWritesOnlyTheErrorLinesOfItsDesign) {
    const std::string& scene = GetParam();
    ASSERT_TRUE(std::filesystem::exists(engine::test::appPath())) << "build the app target";
    engine::test::TempFolder folder;
    std::vector<std::string> args = {"--scene", scene, "--frames", "300", "--seed", "1"};
    if (scene == "LevelLaunch") args.insert(args.end(), {"--arg", "level=CampaignL1"});
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--data", folder.file("data" + std::to_string(run))});
        const engine::test::AppRun r = engine::test::runApp(a, folder.file("out" + std::to_string(run) + ".txt"));
        ASSERT_TRUE(r.exited) << r.out;
        EXPECT_EQ(r.status, 0) << r.out;
        outputs[run] = r.out;
    }
    EXPECT_TRUE(outputs[0] == outputs[1]) << "two runs with one seed differ";
    const std::vector<Allowed> allowed = allowedLines();
    ASSERT_FALSE(allowed.empty()) << "app/error_lines_allowed.txt is missing";
    std::vector<std::string> unexpected;
    for (const std::string& line : lines(outputs[0])) {
        const size_t at = line.find("] Error: ");
        if (at == std::string::npos) continue;
        const std::string text = line.substr(at + 9);
        bool ok = false;
        for (const Allowed& a : allowed) ok = ok || a.allows(scene, text);
        if (!ok && unexpected.size() < 20) unexpected.push_back(text);
    }
    EXPECT_TRUE(unexpected.empty()) << scene << " writes error lines outside its design, e.g. "
                                    << ::testing::PrintToString(unexpected);
}

INSTANTIATE_TEST_SUITE_P(Content, SceneRun, ::testing::ValuesIn(contentScenes()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
