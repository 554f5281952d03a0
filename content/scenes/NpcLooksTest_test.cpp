#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AllSelectableRigsNPC.h"

namespace {

using engine::test::textsWith;

// The "[NpcLooks] <bot> MainRig=.. RigMaterial=.. HeadMesh=.. name=.." lines of one bot.
struct LookLine {
    std::string look;   // "MainRig=.. RigMaterial=.. HeadMesh=.."
    std::string name;
};
std::vector<LookLine> looksOf(const engine::LogCapture& log, const std::string& bot) {
    std::vector<LookLine> out;
    for (const std::string& text : textsWith(log, "[NpcLooks] " + bot + " MainRig=")) {
        const size_t look = text.find("MainRig="), name = text.find(" name=");
        out.push_back({text.substr(look, name - look), text.substr(name + 6)});
    }
    return out;
}

const char* const kBots[] = {"Bot 1", "Bot 2", "Bot 3", "Bot 4", "Bot 5", "Bot 6"};

// The looks every bot took at its first activation, run from `seed`; the active-rig bot's look
// dictionary goes to `activeRigLook`.
std::map<std::string, std::string> firstLooks(std::uint64_t seed, std::map<std::string, int>* activeRigLook) {
    engine::test::World world;
    engine::Random::seed(seed);
    engine::LogCapture log;
    EXPECT_TRUE(engine::Scenes::load("NpcLooksTest"));
    world.runFrames(3);
    std::map<std::string, std::string> looks;
    for (const char* bot : kBots) {
        const std::vector<LookLine> lines = looksOf(log, bot);
        EXPECT_EQ(lines.size(), 1u) << bot;
        if (!lines.empty()) looks[bot] = lines.front().look;
        // Every bot authored with its rigs off records all three entries.
        EXPECT_EQ(lines.empty() ? std::string::npos : lines.front().look.find("=-1"), std::string::npos) << bot;
    }
    if (engine::SceneObject* bot = engine::findObject("Bot ActiveRig"))
        *activeRigLook = bot->find<AllSelectableRigsNPC>()->RigConfigSettings;
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    return looks;
}

TEST(NpcLooksTest, BotsRecordTheirLooksAndTheActiveRigLosesItsEntriesWhenItIsChosen) {
    bool lossSeen = false;
    std::map<std::string, std::string> firstSeed;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::map<std::string, int> active;
        const auto looks = firstLooks(seed, &active);
        if (seed == 1) firstSeed = looks;
        if (seed == 2) {
            EXPECT_NE(looks, firstSeed) << "another seed, other looks";
        }
        ASSERT_EQ(active.count("MainRig"), 1u);
        // Its first rig was on before the randomiser started: when that rig stays the one shown,
        // only "MainRig" is left; another rig shown starts later and records into the new one.
        if (active.at("MainRig") == 0) {
            EXPECT_EQ(active.size(), 1u);
            lossSeen = true;
        } else {
            EXPECT_EQ(active.size(), 3u);
        }
    }
    EXPECT_TRUE(lossSeen);
}

TEST(NpcLooksTest, ReactivatedBotsDrawNewNamesAndKeepTheirLooks) {
    engine::test::World world;
    engine::LogCapture log;
    auto pilot = engine::Autopilots::create("NpcLooks");
    ASSERT_TRUE(pilot);
    ASSERT_TRUE(engine::Scenes::load("NpcLooksTest"));
    // Seven bots, two every 2 s: by 30 s each came back several times.
    for (int f = 0; f < 30 * 60; ++f) {
        pilot->frameStart();
        world.frame();
    }
    int draws = 0, changes = 0;
    for (const char* bot : kBots) {
        const std::vector<LookLine> lines = looksOf(log, bot);
        ASSERT_GE(lines.size(), 4u) << bot;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].look, lines[0].look) << bot << " activation " << i;
            ++draws;
            changes += lines[i].name != lines[i - 1].name ? 1 : 0;
        }
    }
    // Five names: most draws give another one.
    EXPECT_GT(changes, draws / 2);
    EXPECT_EQ(engine::test::linesWith(log, "[NpcLooks] Strafing="), 30);
}

TEST(NpcLooksTest, SteadyFramesOfTheLeaningGunnerAndIdleBotsAllocateNothing) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("NpcLooksTest"));
    world.runUntil(1.0);
    engine::test::AllocationScope scope;
    world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
