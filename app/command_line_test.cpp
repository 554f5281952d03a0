// The app's command line as a person meets it: each row runs the app binary and checks the exit
// status and the first line printed. A refused command line exits 2 before anything runs and says
// what was wrong in its first line; --help and --list print and exit 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/app_process.h"
#include "engine/testing/case_name.h"
#include "engine/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// One row of the table. `prefix` comes last and has a default, so a row that gives four values is
// compared with the whole first line, and a row that ends in true only with its start.
struct Case {
    const char* name;
    // Passed on in this order after the test's own --data flag; a "<folder>" inside an argument is
    // filled in just before the run.
    std::vector<std::string> args;
    int status;
    std::string firstLine;  // the whole line, or its start when `prefix`
    bool prefix = false;
};

// "<folder>" stands for the test's own temporary folder (the data folder is given before the row's
// arguments).
const std::vector<Case> kCases = {
    {"unknown flag", {"--speed", "3"}, 2, "app: unknown flag --speed"},
    {"missing value", {"--frames"}, 2, "app: --frames needs a value"},
    {"seed not a number", {"--seed", "one"}, 2, "app: --seed needs a whole number, not one"},
    {"seed negative", {"--seed", "-1"}, 2, "app: --seed must be between 0 and 18446744073709551615, not -1"},
    {"seed too large", {"--seed", "18446744073709551616"}, 2,
     "app: --seed must be between 0 and 18446744073709551615, not 18446744073709551616"},
    {"both limits", {"--frames", "1", "--seconds", "1"}, 2, "app: give --frames or --seconds once"},
    {"frames too large", {"--frames", "99999999999999999999"}, 2,
     "app: --frames must be between 1 and 1000000000, not 99999999999999999999"},
    {"frames zero", {"--frames", "0"}, 2, "app: --frames must be between 1 and 1000000000, not 0"},
    {"frames with a fraction", {"--frames", "1.5"}, 2, "app: --frames needs a whole number, not 1.5"},
    {"seconds too large", {"--seconds", "99999999999999999999"}, 2,
     "app: --seconds must be between 0.01 and 16666666 (1 to 1000000000 frames), not 99999999999999999999"},
    {"seconds too small", {"--seconds", "0.001"}, 2,
     "app: --seconds must be between 0.01 and 16666666 (1 to 1000000000 frames), not 0.001"},
    {"seconds with an exponent", {"--seconds", "1e3"}, 2, "app: --seconds needs a number, not 1e3"},
    {"bad log switch", {"--log", "maybe"}, 2, "app: --log takes on or off"},
    {"screen not WxH", {"--screen", "wide"}, 2,
     "app: --screen takes WxH with each side between 1 and 16384, e.g. 1920x1080, not wide"},
    {"screen side too large", {"--screen", "20000x10"}, 2,
     "app: --screen takes WxH with each side between 1 and 16384, e.g. 1920x1080, not 20000x10"},
    {"arg without key", {"--arg", "=3"}, 2, "app: --arg takes key=value"},
    {"two display flags", {"--window", "--headless"}, 2, "app: give --window or --headless once"},
    {"unknown scene near a known one", {"--scene", "CameraTst"}, 2,
     "app: unknown scene \"CameraTst\"; closest: CameraTest", true},
    {"unknown scene near none", {"--scene", "Qqqqqqqqqqqqqq"}, 2,
     "app: unknown scene \"Qqqqqqqqqqqqqq\" (app --list names every scene)"},
    {"unknown autopilot", {"--autopilot", "CoinFli"}, 2, "app: unknown autopilot \"CoinFli\"; closest: CoinFly",
     true},
    {"unknown level", {"--scene", "LevelLaunch", "--arg", "level=NoSuchLevel"}, 2,
     "app: unknown level \"NoSuchLevel\" (--arg level); the levels are CampaignL1, CampaignL2, ", true},
    {"level name with a path", {"--scene", "LevelLaunch", "--arg", "level=../../x"}, 2,
     "app: --arg level=../../x is refused: a level name has only letters, digits, _ and -"},
    {"level name with a blank", {"--scene", "LevelLaunch", "--arg", "level=Campaign L1"}, 2,
     "app: --arg level=Campaign L1 is refused: a level name has only letters, digits, _ and -"},
    {"level launch without a level", {"--scene", "LevelLaunch"}, 2,
     "app: LevelLaunch needs --arg level=<name>; the levels are CampaignL1, ", true},
    {"missing content folder", {"--content", "<folder>/nothing"}, 2,
     "app: the content folder <folder>/nothing does not exist"},
    {"content folder is a file", {"--content", "<folder>/file.txt"}, 2,
     "app: the content folder <folder>/file.txt is not a folder"},
    {"help", {"--help"}, 0, "usage: app [flags]"},
    {"list", {"--list"}, 0, "Scenes to play (--scene NAME):"},
    {"a good level runs", {"--scene", "LevelLaunch", "--arg", "level=CampaignL1", "--frames", "2"}, 0, "[0 ", true},
};

// Puts `folder` in place of every "<folder>" in `text`: with /tmp/t1, "<folder>/nothing" becomes
// "/tmp/t1/nothing". Text without the mark comes back unchanged. The folder's path must not hold
// the mark itself, because each search starts again from the front of the text.
std::string replaced(std::string text, const std::string& folder) {
    // 8 is the length of "<folder>"; the loop ends when a search finds no further mark.
    for (size_t at; (at = text.find("<folder>")) != std::string::npos;) text.replace(at, 8, folder);
    return text;
}

class AppCommandLine : public ::testing::TestWithParam<Case> {};

// Runs one row in a folder of its own, so nothing that one row's run leaves behind can reach
// another row.
TEST_P(AppCommandLine, ExitStatusAndFirstLine) {
    const Case& c = GetParam();
    // Stops the row here with a hint on what to build, instead of letting it fail later on a
    // status or a line that explains nothing.
    ASSERT_TRUE(fs::exists(engine::test::appPath())) << "build the app target";
    engine::test::TempFolder folder;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the app starts. The row "content folder is a file" names this file.
    std::ofstream(folder.file("file.txt")) << "not a folder";
    // The data folder lies inside the temporary folder, which keeps the runs away from a player's
    // real data.
    std::vector<std::string> args = {"--data", folder.file("data")};
    for (const std::string& a : c.args) args.push_back(replaced(a, folder.path()));
    const engine::test::AppRun run = engine::test::runApp(args, folder.file("out.txt"));
    // The status is an exit code only when the process ended by itself, so this has to hold before
    // the status is compared.
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.status, c.status) << run.out;
    // The expected line gets the same replacement as the arguments, because the app's message
    // repeats the path it was given.
    const std::string expected = replaced(c.firstLine, folder.path());
    // Rows with `prefix` check only the start, since the rest of the line depends on the content,
    // such as the names of further levels.
    if (c.prefix) EXPECT_TRUE(run.firstLine().starts_with(expected)) << run.firstLine();
    else EXPECT_EQ(run.firstLine(), expected);
}

INSTANTIATE_TEST_SUITE_P(App, AppCommandLine, ::testing::ValuesIn(kCases), engine::test::caseName<Case>);

// The line of `name` in the --list text, and the title of the group it stands in.
struct Listed {
    // The nearest line above that is not indented; empty when the name was not found.
    std::string group;
    std::string line;
    size_t index = std::string::npos;  // the line's place in the listing
};

// Returns the first line that lists `name`, so a name that stands in two groups is found only in
// the earlier one. To look in a later group, pass only the lines from that group on.
Listed findListed(const std::vector<std::string>& lines, const std::string& name) {
    Listed found;
    std::string group;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line without two leading blanks counts as a title and replaces the group. Entries are
        // matched with the blank after the name, so a search for "CameraTest" passes over a line
        // that begins "  CameraTest2 ".
        if (!lines[i].starts_with("  ")) group = lines[i];
        else if (lines[i].starts_with("  " + name + " ")) return {group, lines[i], i};
    }
    // Not found: both texts are empty and the index is npos, so the caller's checks on the group
    // or the line's text fail.
    return found;
}

TEST(AppList, NamesEveryKindOfSceneWithItsLinePlayableFirstAndFixturesMarked) {
    engine::test::TempFolder folder;
    const engine::test::AppRun run = engine::test::runApp({"--list"}, folder.file("out.txt"));
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines;
    // Splits the output at line breaks. A final line break adds no empty entry, because `at` then
    // equals the size and the loop ends.
    for (size_t at = 0, end; at < run.out.size(); at = end + 1) {
        end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        // The last line had no line break and substr has already taken all that was left. Without
        // this break, end + 1 would wrap round to 0 and the split would start over without end.
        if (end == std::string::npos) break;
    }
    const Listed start = findListed(lines, "Startup");
    const Listed launch = findListed(lines, "LevelLaunch");
    const Listed physics = findListed(lines, "PhysicsPlayground");
    const Listed middleEast = findListed(lines, "MiddleEast");
    const Listed camera = findListed(lines, "CameraTest");
    EXPECT_EQ(start.group, "Scenes to play (--scene NAME):");
    EXPECT_NE(start.line.find("the start scene (the default)"), std::string::npos) << start.line;
    EXPECT_NE(launch.line.find("--arg level=<name>"), std::string::npos) << launch.line;
    EXPECT_EQ(physics.group, "Demos of the engine areas:");
    EXPECT_TRUE(middleEast.group.starts_with("Scenes of a match")) << middleEast.group;
    EXPECT_TRUE(camera.group.starts_with("Test fixtures")) << camera.group;
    EXPECT_NE(camera.line.find("[test fixture] the player camera"), std::string::npos) << camera.line;
    // The order of the groups is checked through one entry of each. A missing entry has the index
    // npos, which could pass as the later one here, but its group check above fails in that case.
    EXPECT_LT(launch.index, physics.index);
    EXPECT_LT(physics.index, camera.index);
    // Autopilots follow the scenes; the same name may be a scene and an autopilot.
    size_t pilots = 0;
    while (pilots < lines.size() && lines[pilots] != "Autopilots (--autopilot NAME):") ++pilots;
    // The search stops at lines.size() when the title is absent, so the test must end here before
    // the lines after it are used.
    ASSERT_LT(pilots, lines.size());
    // Only the part from the autopilot title on is searched, since in the full list the scene
    // CameraTest comes first and would hide the autopilot of that name.
    const std::vector<std::string> rest(lines.begin() + static_cast<long>(pilots), lines.end());
    EXPECT_NE(findListed(rest, "CameraTest").line.find("CameraTest: looks round"), std::string::npos);
    // Every shipped scene and autopilot says what it is for.
    EXPECT_EQ(run.out.find("(no description)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Other scenes:"), std::string::npos) << run.out;
}

}  // namespace
