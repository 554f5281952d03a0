/*
 * Checks the caption animation by recording each change of the canvas text with the time it was
 * seen. Caption puts both kinds of text and the animator on an inactive object; a test adjusts the
 * fields, activates it and calls runUntil. The recorded list is then compared with the expected
 * captions, and the count of active tweens shows whether a sequence was left behind.
 */
#include "services/startup/LoadingTextAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"

namespace {

// A caption with both text kinds on its object, each change recorded with its time.
struct Caption {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<LoadingTextAnimator> caption;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text3D> world3d;
    std::vector<std::pair<double, std::string>> changes;

    Caption() {
        o = world.spawnObject("Caption");
        // Keeps onWake and onEnable from running until the test activates the object, after its
        // fields are set.
        o->setActive(false);
        text = o->add<engine::Text>();
        world3d = o->add<engine::Text3D>();
        caption = o->add<LoadingTextAnimator>();
    }
    void runUntil(double t) {
        while (engine::unscaledTime() < t) {
            world.frame();
            // The first frame is recorded even when the text is empty, so each list begins with
            // the caption from before the start delay.
            if (changes.empty() || changes.back().second != text->text)
                changes.emplace_back(engine::unscaledTime(), text->text);
        }
    }
};

}  // namespace

TEST(LoadingTextAnimator, DotsComeOneByOneAndTheCycleRepeats) {
    Caption c;
    c.o->setActive(true);
    // The fixture assigns neither reference, so both must have been found by onWake.
    EXPECT_EQ(c.caption->uiText, c.text);
    EXPECT_EQ(c.caption->tmpText, c.world3d);
    c.runUntil(4.5);
    // From 0.2 s: bare, one, two, three dots 0.4 s apart; three held 0.7 s; again from 2.3 s.
    const std::vector<std::pair<double, std::string>> expected{
        {0.0, ""},
        {0.2, "Asset Loading"},       {0.6, "Asset Loading."},  {1.0, "Asset Loading.."},
        {1.4, "Asset Loading..."},    {2.1, "Asset Loading"},   {2.5, "Asset Loading."},
        {2.9, "Asset Loading.."},     {3.3, "Asset Loading..."}, {4.0, "Asset Loading"},
        {4.4, "Asset Loading."},
    };
    ASSERT_EQ(c.changes.size(), expected.size());
    // Starts at 1 because entry 0 is the empty text of the first frame. The tolerance of 0.034 s
    // is about two frames at 60 a second, since a change is noticed only after a frame.
    for (size_t i = 1; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(c.changes[i].second, expected[i].second);
        EXPECT_NEAR(c.changes[i].first, expected[i].first, 0.034);
    }
    EXPECT_EQ(c.world3d->text, c.text->text);
}

TEST(LoadingTextAnimator, WithoutFadingDotsItJumpsToThree) {
    Caption c;
    c.caption->fadeDots = false;
    c.o->setActive(true);
    c.runUntil(1.8);   // a pass of 0.4 + 0.3 s from 0.2 s
    // The bare message comes at 0.2 s and again at 1.3 s, three dots at 0.6 s and 1.7 s, so 1.8 s
    // takes in two rounds.
    std::vector<std::string> seen;
    for (const auto& change : c.changes) seen.push_back(change.second);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Asset Loading", "Asset Loading...", "Asset Loading",
                                              "Asset Loading..."}));
}

TEST(LoadingTextAnimator, ACycleOfNoLengthShowsTheFullCaptionOnce) {
    Caption c;
    // With both lengths at zero onEnable takes its early return: one callback and no loop, so no
    // tween is left at the end.
    c.caption->dotInterval = 0.0f;
    c.caption->cyclePause = 0.0f;
    c.caption->startDelay = 0.0f;
    c.o->setActive(true);
    c.runUntil(1.0);
    EXPECT_EQ(c.text->text, "Asset Loading...");
    EXPECT_EQ(engine::tweens().activeCount(), 0);
}

TEST(LoadingTextAnimator, DisablingKillsTheCycle) {
    Caption c;
    c.o->setActive(true);
    c.runUntil(0.7);
    c.o->setActive(false);
    EXPECT_EQ(engine::tweens().activeCount(), 0);
    const std::string held = c.text->text;
    // From 0.7 s to 3.0 s is longer than a full pass of 1.9 s, so a surviving sequence would have
    // changed the text.
    c.runUntil(3.0);
    EXPECT_EQ(c.text->text, held);
    c.o->setActive(true);
    // Enabled again at about 3.0 s, the caption waits 0.2 s and shows the bare message at 3.2 s;
    // the first dot is not due until 3.6 s.
    c.runUntil(3.25);
    EXPECT_EQ(c.text->text, "Asset Loading") << "starts again from its head";
}

TEST(LoadingTextAnimator, SetTextWritesWhicheverTextIsThere) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Caption");
    auto& caption = o->add<LoadingTextAnimator>();
    caption.SetText("Loading");   // neither text: nothing happens
    auto& text = o->add<engine::Text>();
    // Assigned by hand, with tmpText left empty, so SetText has to skip the missing text and still
    // write the other.
    caption.uiText = text;
    caption.SetText("Loading");
    EXPECT_EQ(text.text, "Loading");
}
