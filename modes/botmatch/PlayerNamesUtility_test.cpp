/*
 * Checks the loading and drawing of bot names against temporary resources, then the shipped list
 * itself. The fixture tests spawn the component in a fresh world and run a frame so that its start
 * loads the resource. The last test reads the shipped names through the static reader, with no
 * component at all.
 */
#include "modes/botmatch/PlayerNamesUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace {

// Its base supplies the resource folder that the tests write to and the twelve names they expect
// back.
class BotNames : public bot_match_test::BotMatchContent {
protected:
    // The one frame is what runs onStart; before it the list is still empty.
    PlayerNamesUtility& started(engine::test::World& world) {
        engine::Ref<PlayerNamesUtility> names = world.spawn<PlayerNamesUtility>("Names");
        world.runFrames(1);
        return *names;
    }
};

}  // namespace

TEST_F(BotNames, StartingLoadsTheResourceAndSaysHowMany) {
    engine::test::World world;
    engine::LogCapture log;
    PlayerNamesUtility& names = started(world);
    EXPECT_EQ(names.namesList, twelveNames());
    EXPECT_TRUE(log.contains("Loaded 12 player names."));
    EXPECT_EQ(PlayerNamesUtility::Instance.get(), &names);
}

// As many draws as names return every name once; the list is then empty and a further draw
// gives no name.
TEST_F(BotNames, DrawsReturnEveryNameOnce) {
    engine::test::World world;
    PlayerNamesUtility& names = started(world);
    std::vector<std::string> drawn;
    // The bound comes from the expected names and not from namesList, which shrinks with each
    // draw.
    for (size_t i = 0; i < twelveNames().size(); ++i) drawn.push_back(names.GetRandomPlayerName());
    std::vector<std::string> expected = twelveNames();
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(names.namesList.empty());
    engine::LogCapture log;
    EXPECT_EQ(names.GetRandomPlayerName(), "");
    EXPECT_TRUE(log.contains("every name is drawn"));
}

// With 12 names, the chance that a given one is never first in 200 uniform draws is (11/12)^200,
// about 3 in 100 million. The seeds are fixed, so the outcome is the same on each run.
TEST_F(BotNames, AnyNameCanBeDrawnFirst) {
    std::set<std::string> first;
    for (int seed = 1; seed <= 200; ++seed) {
        engine::test::World world;
        engine::Random::seed(static_cast<std::uint64_t>(seed));
        first.insert(started(world).GetRandomPlayerName());
    }
    EXPECT_EQ(first.size(), twelveNames().size());
}

TEST_F(BotNames, AMissingOrMalformedResourceLeavesTheListAsItWas) {
    struct Row {
        const char* why;
        const char* text;   // null: no resource at all
        const char* line;
    };
    for (const Row& r : {Row{"missing", nullptr, "JSON file not found in Resources folder."},
                         Row{"not JSON", "{\"PlayerNamesData\": [\"A\",", "no names loaded"},
                         Row{"no list", "{\"Names\": [\"A\"]}", "no names loaded"}}) {
        SCOPED_TRACE(r.why);
        // Clears the file left by the fixture or by the row before, so that the row without text
        // really has no resource.
        std::filesystem::remove(root_ / "resources" / "BotNames.json");
        if (r.text) write("resources/BotNames.json", r.text);
        engine::test::World world;
        engine::Ref<PlayerNamesUtility> names = world.spawn<PlayerNamesUtility>("Names");
        // The list must be filled before the frame runs, because the load happens in that frame
        // and has to find something to keep.
        names->namesList = {"Kept"};
        engine::LogCapture log;
        world.runFrames(1);
        EXPECT_EQ(names->namesList, std::vector<std::string>{"Kept"});
        EXPECT_TRUE(log.contains(r.line));
    }
}

TEST_F(BotNames, EntriesThatAreNotNamesAreLeftOutWithALine) {
    // Two of the four entries are strings, so the logged difference is 4 - 2 = 2.
    write("resources/BotNames.json", R"({"PlayerNamesData": ["Ace", 7, "Blaze", null]})");
    engine::test::World world;
    engine::LogCapture log;
    EXPECT_EQ(started(world).namesList, (std::vector<std::string>{"Ace", "Blaze"}));
    EXPECT_TRUE(log.contains("2 entries are not names"));
}

// The shipped resource: enough different names for a lobby of ten and the battle royale's bots.
TEST(ShippedBotNames, AreManyDistinctNames) {
    // This uses a plain TEST without the fixture, so the fixture's twelve names do not take the
    // place of the shipped ones.
    engine::test::World world;
    const std::optional<std::vector<std::string>> names = PlayerNamesUtility::ReadBotNames();
    ASSERT_TRUE(names);
    EXPECT_GE(names->size(), 100u);
    const std::set<std::string> distinct(names->begin(), names->end());
    EXPECT_EQ(distinct.size(), names->size());
    for (const std::string& name : *names) {
        EXPECT_FALSE(name.empty());
        // The size counts bytes, so a character outside ASCII uses up more than one of the 16.
        EXPECT_LE(name.size(), 16u) << name << " fits a lobby slot";
    }
}
