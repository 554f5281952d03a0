// The shipped content with one planted fault per row: every error names its file and the field's
// path, and says what was expected. The whole content is read as the app reads it at start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/content.h"
#include "engine/data/json.h"
#include "engine/platform/platform_config.h"
#include "engine/testing/app_process.h"
#include "engine/testing/case_name.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Plants faults in a temporary copy of the shipped content and checks the errors that reading it
// reports. A row of the table becomes one test case: copyShipped fills the temporary root, plant
// rewrites one file there, readAllContent reads everything, and the case searches the inherited
// errors_ for the expected words. The steps depend on that order, since plant edits the copied
// file. Further tests cover content without a fault, several faults at once, and the real app run
// as a separate process.
struct Fault {
    const char* name;
    const char* file;    // relative to the content root
    const char* path;    // the member to set ("a.b[2].c"); empty: `value` replaces the whole text
    const char* value;   // JSON text of the planted value
    std::vector<std::string> expected;  // each must stand in one error line, the file first
};

// Values are JSON text, so "one" inside its own quotes plants a text while a bare 99 plants a
// number. Rows with an empty path swap the whole file for broken text whose mistake stands on its
// third line, which is the line the expected error names.
const std::vector<Fault> kFaults = {
    // levels
    {"level wrong type", "data/LevelDataFile/CampaignL1.json", "levelNo", R"("one")",
     {"data/LevelDataFile/CampaignL1.json", "levelNo: a whole number", "a text found"}},
    {"level enum out of range", "data/LevelDataFile/CampaignL1.json", "controllerScene", "99",
     {"data/LevelDataFile/CampaignL1.json", "controllerScene: one of 0 ZombieSurvival, 1 ZombieTDM", "99 found"}},
    {"level number below one", "data/LevelDataFile/CampaignL2.json", "levelNo", "-1",
     {"data/LevelDataFile/CampaignL2.json", "levelNo: at least 1 expected, -1 found"}},
    {"level waves the wrong way round", "data/LevelDataFile/ZombieL1.json", "minWave", "5",
     {"data/LevelDataFile/ZombieL1.json", "minWave: at most maxWave (2) expected, 5 found"}},
    {"level parse error", "data/LevelDataFile/CampaignL3.json", "", "{\n  \"levelNo\": 3,\n  \"minWave\" 1\n}",
     {"data/LevelDataFile/CampaignL3.json", "not valid JSON at line 3, column"}},
    // modes
    {"mode enum out of range", "data/ModesAssetFile/EpisodeOneMode.json", "modeType", "999",
     {"data/ModesAssetFile/EpisodeOneMode.json", "modeType: one of 0 CampaignMode", "999 found"}},
    {"mode level list of numbers", "data/ModesAssetFile/EpisodeTwoMode.json", "totalLevels", "[3]",
     {"data/ModesAssetFile/EpisodeTwoMode.json", "totalLevels[0]: a text expected, a number found"}},
    // weapons
    {"weapon wrong type", "data/CustomGunsDetail/AK47.json", "damage", R"("30")",
     {"data/CustomGunsDetail/AK47.json", "damage: a whole number expected, a text found"}},
    {"weapon count below zero", "data/CustomGunsDetail/M1911.json", "bulletsPerClip", "-8",
     {"data/CustomGunsDetail/M1911.json", "bulletsPerClip: at least 0 expected, -8 found"}},
    {"weapon name out of range", "data/CustomGunsDetail/AK47.json", "weaponName", "400",
     {"data/CustomGunsDetail/AK47.json", "weaponName: one of 0 G36", "400 found"}},
    // difficulty
    {"difficulty wrong type", "data/DifficultyConfig/Default.json", "tiers[1].healthMultiplier", "true",
     {"data/DifficultyConfig/Default.json", "tiers[1].healthMultiplier: a number expected, true or false found"}},
    // mixer
    {"mixer wrong type", "audio/mixer.json", "groups[1].volume", R"("loud")",
     {"audio/mixer.json", "groups[1].volume: a number expected, a text found"}},
    {"mixer volume out of range", "audio/mixer.json", "groups[2].volume", "1e30",
     {"audio/mixer.json", "groups[2].volume: a finite number between -1000 and 100 expected, 1e+30 found"}},
    // animators
    {"animator wrong type", "animators/PlayerCamera.json", "layers[0].states[1].speed", R"("fast")",
     {"animators/PlayerCamera.json", "layers[0].states[1].speed: a number expected, a text found"}},
    {"animator unknown choice", "animators/PlayerCamera.json", "parameters[0].kind", R"("trigge")",
     {"animators/PlayerCamera.json", "parameters[0].kind: one of float, int, bool, trigger expected"}},
    // clips
    {"clip wrong type", "clips/CamJump.json", "loop", "1", {"clips/CamJump.json", "loop: true or false expected"}},
    {"clip length not positive", "clips/CamKick.json", "length", "-0.5",
     {"clips/CamKick.json", "length: more than 0 expected, -0.5 found"}},
    // quality
    {"quality wrong type", "quality.json", "levels[0].lodBias", "[1]",
     {"quality.json", "levels[0].lodBias: a number expected, a list found"}},
    {"quality default out of range", "quality.json", "default", "7",
     {"quality.json", "default: a whole number between 0 and 2 expected, 7 found"}},
    // input
    {"input mouse button out of range", "input.json", "buttons[0].mouse[0]", "9",
     {"input.json", "buttons[0].mouse[0]: a whole number between 0 and 2 expected, 9 found"}},
    {"input unknown key", "input.json", "buttons[1].keys[0]", R"("zed")",
     {"input.json", "buttons[1].keys[0]: a key name expected, unknown key \"zed\" found"}},
    // platform
    {"platform latency far too large", "platform/platform.json", "ads.default_unit.latency", "1e20",
     {"platform/platform.json", "ads.default_unit.latency: a finite number between 0 and 1e+07 expected, 1e+20 found"}},
    {"platform parse error", "platform/platform.json", "", "{\n  \"journal\": false,\n  \"ads\": {,}\n}",
     {"platform/platform.json", "not valid JSON at line 3, column"}},
};

// Sets the member at `path` ("a.b[2].c") of `doc` to `value`.
void setAt(engine::JsonValue& doc, const std::string& path, engine::JsonValue value) {
    // Splits off the first member name and recurses on the remainder. For
    // "tiers[1].healthMultiplier" the head is "tiers", the index is 1 and "healthMultiplier" is
    // left for the next call.
    const size_t cut = path.find_first_of(".[");
    if (cut == std::string::npos) {
        doc.set(path, std::move(value));
        return;
    }
    const std::string head = path.substr(0, cut);
    // A copy of the member, or a new empty object if there is none. Edits reach the document only
    // through the final set, at each level of the recursion.
    engine::JsonValue child = doc.find(head) ? *doc.find(head) : engine::JsonValue::object();
    std::string rest = path.substr(cut + 1);
    if (path[cut] == '[') {
        const size_t close = rest.find(']');
        const size_t index = std::stoul(rest.substr(0, close));
        rest = rest.substr(close + 1);
        // Drops the dot after the bracket, so the next call starts at a member name.
        if (!rest.empty() && rest[0] == '.') rest = rest.substr(1);
        engine::JsonValue list = engine::JsonValue::array();
        // The list is rebuilt item by item with one replaced. An index past the end matches no
        // item and plants nothing.
        for (size_t i = 0; i < child.size(); ++i) {
            engine::JsonValue item = child[i];
            if (i == index) {
                // The path ended at the bracket, so the whole item is replaced. In
                // "buttons[0].mouse[0]" that happens in the second call, on the mouse list; the
                // first call goes through the branch below.
                if (rest.empty()) item = value;
                else setAt(item, rest, value);
            }
            list.push(std::move(item));
        }
        child = std::move(list);
    } else {
        setAt(child, rest, std::move(value));
    }
    doc.set(head, std::move(child));
}

fs::path shippedContent() {
    // Read from the environment when the test runs; without the variable, content is looked for
    // under the current folder.
    const char* root = std::getenv("SHOOTER_SOURCE_DIR");
    return fs::path(root ? root : ".") / "content";
}

class ContentFault : public engine::test::TempContentRoot, public ::testing::WithParamInterface<Fault> {
protected:
    // Each case reads the configuration afresh, as a new run does.
    void SetUp() override {
        // The engine is reset before the base class sets up and after it has torn down, so nothing
        // one case loaded is still there for the next.
        engine::Engine::reset();
        TempContentRoot::SetUp();
    }
    void TearDown() override {
        TempContentRoot::TearDown();
        engine::Engine::reset();
    }
    // Copies only the listed folders and files, enough for readAllContent; the app test below
    // copies the whole content instead. Faults are planted in this copy, so the shipped files stay
    // as they are.
    void copyShipped() {
        for (const char* part : {"data", "audio", "animators", "clips", "bones", "platform", "input"})
            fs::copy(shippedContent() / part, root_ / part, fs::copy_options::recursive);
        for (const char* file : {"input.json", "quality.json"}) fs::copy(shippedContent() / file, root_ / file);
    }
    // Rewrites the file from its current state, so several calls on one file add up. A failed
    // ASSERT leaves only this function: the calling test goes on, though it is marked as failed.
    void plant(const Fault& f) {
        const fs::path file = root_ / f.file;
        std::string text = f.value;
        if (*f.path) {
            auto doc = engine::JsonValue::parse(engine::test::fileText(file.string()));
            ASSERT_TRUE(doc.ok()) << f.file;
            // The value is parsed too, so it goes in with its JSON type: "30" in quotes stays a
            // text where the field wants a number.
            auto value = engine::JsonValue::parse(f.value);
            ASSERT_TRUE(value.ok()) << f.value;
            setAt(*doc, f.path, *value);
            text = doc->dump();
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the content is read.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Reads the content as the app does at start.
    void readAllContent() {
        engine::Content::checkAll();
        // The platform settings have a reader of their own and are loaded from the same temporary
        // root; the platform rows of the table depend on this call.
        engine::loadPlatformConfig("", root_.string(), nullptr);
    }
};

// The baseline for the other cases: if the unchanged content gave errors, an error after planting
// would prove little.
TEST_F(ContentFault, TheShippedContentReadsWithoutErrors) {
    copyShipped();
    readAllContent();
    EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
}

TEST_P(ContentFault, NamesTheFileAndTheField) {
    const Fault& f = GetParam();
    copyShipped();
    plant(f);
    readAllContent();
    ASSERT_FALSE(errors_.empty()) << "no error for the planted fault";
    bool found = false;
    for (const std::string& e : errors_) {
        bool all = true;
        // All parts have to stand in the same error. A file name in one line and the field in
        // another do not count as a match.
        for (const std::string& part : f.expected) all = all && e.find(part) != std::string::npos;
        found = found || all;
    }
    EXPECT_TRUE(found) << ::testing::PrintToString(f.expected) << "\nnot in\n" << ::testing::PrintToString(errors_);
}

// One case per row of kFaults, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Content, ContentFault, ::testing::ValuesIn(kFaults), engine::test::caseName<Fault>);

TEST_F(ContentFault, ListsEveryErrorNotOnlyTheFirst) {
    copyShipped();
    // Two faults go into the same file and one into another. A reader that gave up on a file at
    // its first error would miss totalKills, and one that stopped at the first bad file would miss
    // the other file's fault.
    plant({"", "data/LevelDataFile/CampaignL1.json", "levelNo", "0", {}});
    plant({"", "data/LevelDataFile/CampaignL1.json", "totalKills", R"("five")", {}});
    plant({"", "audio/mixer.json", "groups[0].name", "7", {}});
    readAllContent();
    // True if any reported error contains the text; unlike the table cases, each fault here is
    // looked for separately.
    auto has = [&](const std::string& part) {
        for (const std::string& e : errors_)
            if (e.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("CampaignL1.json: levelNo: at least 1")) << ::testing::PrintToString(errors_);
    EXPECT_TRUE(has("CampaignL1.json: totalKills: a whole number")) << ::testing::PrintToString(errors_);
    EXPECT_TRUE(has("audio/mixer.json: groups[0].name: a text expected")) << ::testing::PrintToString(errors_);
}

// The app on content with an error: the error at start, one frame, exit status 1.
TEST_F(ContentFault, TheAppEndsAfterItsFirstFrameWithStatusOne) {
    // The app loads more than the checks above, so every entry of the content folder is copied.
    for (const fs::directory_entry& entry : fs::directory_iterator(shippedContent()))
        fs::copy(entry.path(), root_ / entry.path().filename(), fs::copy_options::recursive);
    plant({"", "data/LevelDataFile/CampaignL2.json", "modeType", "999", {}});
    // The app's own data and its captured output go to a second temporary folder, apart from the
    // content.
    engine::test::TempFolder data;
    // Asks for 100 frames, so the single frame in the summary below shows that the content error
    // ended the run and not the frame limit.
    const engine::test::AppRun run = engine::test::runApp(
        {"--content", root_.string(), "--data", data.file("data"), "--frames", "100"}, data.file("out.txt"));
    // The exit status means something only if the process ended by exiting, so the test stops here
    // otherwise.
    ASSERT_TRUE(run.exited) << run.out;
    EXPECT_EQ(run.status, 1) << run.out;
    // Exactly one line: the error has to appear, and it must not be printed twice.
    EXPECT_EQ(run.linesWith("CampaignL2.json: modeType: one of").size(), 1u) << run.out;
    EXPECT_EQ(run.linesWith("the content has 1 error (above); the run ends after its first frame").size(), 1u)
        << run.out;
    EXPECT_EQ(run.linesWith("summary: frames 1, engine errors 1, game errors 0, exit 1").size(), 1u) << run.out;
}

}  // namespace
