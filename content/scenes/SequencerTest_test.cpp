/*
 * Loads the sequencer scene, runs it to the five second mark and checks what it left behind. The
 * probe's log lines give the order in which events were raised, while the radio's texts and the
 * fader's alpha show where those actions ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

// Null when the object is missing or has no Text, so callers assert before dereferencing.
engine::Text* label(const char* name) {
    engine::SceneObject* o = engine::findObject(name);
    return o ? o->find<engine::Text>() : nullptr;
}

TEST(SequencerTestScene, EverySequenceRunsOnItsClock) {
    engine::test::World world;
    engine::LogCapture log;
    engine::Scenes::load("SequencerTest");
    world.runUntil(5.0);
    std::vector<std::string> heard;
    // Cuts the times off, so only the order is compared.
    for (const engine::LogLine& line : log.lines())
        if (line.text.find(" at ") != std::string::npos) heard.push_back(line.text.substr(0, line.text.find(" at ")));
    EXPECT_EQ(heard, (std::vector<std::string>{"NextFrame enable", "Looped enable", "Looped burst", "Looped burst",
                                               "AfterOneSecond enable", "AfterOneRealSecond enable", "Intro enable",
                                               "Intro disable", "Looped burst", "Looped burst"}));
    EXPECT_FALSE(engine::findObject("Intro")) << "the intro switched itself off";
    ASSERT_TRUE(label("SpeakerText") && label("MessageText"));
    // The second broadcast entry is "Alpha" with an empty message.
    EXPECT_EQ(label("SpeakerText")->text, "Alpha");
    EXPECT_EQ(label("MessageText")->text, "");
    engine::SceneObject* fader = engine::findObject("Fader");
    ASSERT_NE(fader, nullptr);
    EXPECT_GT(fader->find<engine::Image>()->color.a, 1.0f) << "faded in, last value unclamped";
}

}  // namespace
