/*
 * Plays radio lines in a simulated world and compares the label texts, and the times at which they
 * change, with the expected typing. `Radio` builds the broadcaster and its two labels, and `play`
 * activates it and samples the labels once a frame. Two changes within one frame are therefore
 * seen as one.
 */
#include "services/util/BroadCasterMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

// A broadcaster on an inactive object, started by activating it; `shown` records every change
// of the two labels as "time speaker|message".
struct Radio {
    engine::test::World world;
    engine::Ref<engine::SceneObject> object;
    engine::Ref<BroadCasterMessage> radio;
    engine::Ref<engine::Text> speaker, message;
    double t0 = 0;

    Radio(std::vector<BroadCastMessage> lines, float typeSpeed) {
        world.frame();
        object = world.spawnObject("Radio");
        // Keeps `onEnable` from starting the broadcast before the lines, labels and speed are set.
        object->setActive(false);
        speaker = world.spawnObject("Speaker")->add<engine::Text>();
        message = world.spawnObject("Message")->add<engine::Text>();
        radio = object->add<BroadCasterMessage>();
        radio->broadCastMessages = std::move(lines);
        radio->typeSpeed = typeSpeed;
        radio->speakerTxt = speaker;
        radio->messageTxt = message;
    }
    std::string labels() const { return speaker->text + "|" + message->text; }
    // Starts it and runs `seconds`; returns the label changes with their times since the start.
    std::vector<std::pair<double, std::string>> play(double seconds) {
        object->setActive(true);
        t0 = engine::realTime();
        std::vector<std::pair<double, std::string>> shown;
        std::string last = labels();
        while (engine::realTime() < t0 + seconds) {
            world.frame();
            // The assignment inside the call also moves `last` on, so an unchanged text is not
            // recorded again.
            if (labels() != last) shown.emplace_back(engine::realTime() - t0, last = labels());
        }
        return shown;
    }
};

TEST(BroadCasterMessage, TypesAtTypeSpeedCharactersPerSecond) {
    Radio r({{0.0f, "HQ", "0123456789"}}, 2.0f);
    // One second more than the typing needs, so a label emptied after the last character would
    // show up.
    const auto shown = r.play(6.0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().second, "HQ|0123456789");
    EXPECT_NEAR(shown.back().first, 5.0, 0.2) << "10 characters at 2 per second";
    EXPECT_EQ(r.labels(), "HQ|0123456789") << "the last line stays";
}

TEST(BroadCasterMessage, EachLineWaitsThenShowsItsSpeakerAndTypes) {
    // At 1 character per second the speaker appears at 1 s, G at 2 s and O at 3 s. The second line
    // has no wait and no characters, so its speaker follows at about 3 s, yet it must come in a
    // later frame to be recorded separately.
    Radio r({{1.0f, "HQ", "GO"}, {0.0f, "Alpha", ""}}, 1.0f);
    const auto shown = r.play(5.0);
    const std::vector<std::string> expected = {"HQ|", "HQ|G", "HQ|GO", "Alpha|"};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].second, expected[i]);
    EXPECT_NEAR(shown[0].first, 1.0, 0.05);
    EXPECT_NEAR(shown[1].first, 2.0, 0.05);
    EXPECT_NEAR(shown[2].first, 3.0, 0.05);
    EXPECT_NEAR(shown[3].first, 3.0, 0.05) << "an empty message shows its speaker after its own wait";
    EXPECT_EQ(r.labels(), "Alpha|");
}

TEST(BroadCasterMessage, NoTypeSpeedShowsTheLineAtOnce) {
    // Zero and negative speeds both take the branch without typing, which also avoids the division
    // by `typeSpeed`.
    for (float speed : {0.0f, -2.0f}) {
        SCOPED_TRACE(speed);
        Radio r({{0.5f, "HQ", "Move out"}}, speed);
        const auto shown = r.play(1.0);
        // A single change means that speaker and message appeared in the same frame.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].second, "HQ|Move out");
        EXPECT_NEAR(shown[0].first, 0.5, 0.05);
    }
}

TEST(BroadCasterMessage, DisablingEmptiesBothLabels) {
    Radio r({{0.0f, "HQ", "GO"}}, 10.0f);
    // Two characters at 10 per second take about 0.2 s, so the line is complete well before the
    // end.
    r.play(1.0);
    ASSERT_EQ(r.labels(), "HQ|GO");
    r.object->setActive(false);
    EXPECT_EQ(r.labels(), "|");
}

TEST(BroadCasterMessage, TypesWholeCharactersOfAnyScript) {
    // In UTF-8 the first character takes two bytes and the second three. Typing by bytes would
    // take five steps and show broken text in between; by characters it takes two, plus the change
    // that shows the speaker.
    Radio r({{0.0f, "HQ", "é→"}}, 1.0f);
    const auto shown = r.play(3.0);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].second, "HQ|é");
    EXPECT_EQ(shown[2].second, "HQ|é→");
}

}  // namespace
