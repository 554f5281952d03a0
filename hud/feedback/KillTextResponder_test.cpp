/*
 * Follows the pop-ups along a simulated clock, from the enlarged start to the switch-off. PopUps
 * builds a ring of hidden texts and takes its zero time after the first frame, so runTo counts
 * from there. The expected moments add up from a 0.15 s settle, a 1 s hold and a 0.5 s fade.
 */
#include "hud/feedback/KillTextResponder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace {

struct PopUps {
    engine::test::World world;
    engine::Ref<KillTextResponder> responder;
    std::vector<engine::Ref<engine::UiGroup>> texts;
    double start = 0.0;

    explicit PopUps(int count) {
        responder = world.spawn<KillTextResponder>("KillTexts");
        for (int i = 0; i < count; ++i) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create("KillText", responder->object());
            o->setActive(false);
            o->add<engine::UiRect>();
            auto& group = o->add<engine::UiGroup>();
            group.setAlpha(0.0f);
            engine::SceneObject::create("Label", *o)->add<engine::Text>();
            responder->textResponder.push_back(group.self());
            texts.push_back(group.self());
        }
        world.frame();
        start = engine::realTime();
    }
    void runTo(double secondsAfterStart) { world.runUntil(start + secondsAfterStart); }
    float scale(size_t i) const { return texts[i]->transform().localScale().x; }
    const std::string& label(size_t i) const { return texts[i]->object().findInChildren<engine::Text>(true)->text; }
    bool shown(size_t i) const { return texts[i]->object().activeSelf(); }
};

}  // namespace

TEST(KillTextResponder, PopsInAtTwiceItsSizeAndSettlesInFifteenHundredths) {
    PopUps p(2);
    p.responder->SHowKillTextResponder(45);
    EXPECT_TRUE(p.shown(0));
    EXPECT_EQ(p.label(0), "+45");
    EXPECT_FLOAT_EQ(p.scale(0), 2.0f);
    // Half of the 0.15 s settle: linear from 2 to 1 gives 1.5. One frame of 1/60 s moves the scale
    // by about 0.11, so the tolerance allows roughly half a frame.
    p.runTo(0.075);
    EXPECT_NEAR(p.scale(0), 1.5f, 0.06f);
    p.runTo(0.16);
    EXPECT_FLOAT_EQ(p.scale(0), 1.0f);
    p.runTo(0.25);
    EXPECT_FLOAT_EQ(p.texts[0]->alpha(), 1.0f);
    // Held for 1 s, then a 0.5 s fade, then switched off.
    p.runTo(0.95);
    EXPECT_FLOAT_EQ(p.texts[0]->alpha(), 1.0f);
    // Halfway through the fade from 1.0 s to 1.5 s, so alpha is near 0.5.
    p.runTo(1.25);
    EXPECT_NEAR(p.texts[0]->alpha(), 0.5f, 0.07f);
    EXPECT_TRUE(p.shown(0));
    p.runTo(1.6);
    EXPECT_FALSE(p.shown(0));
}

TEST(KillTextResponder, TheRingWrapsAndAReusedTextShowsItsNewAmountInFull) {
    PopUps p(2);
    p.responder->SHowKillTextResponder(10);
    p.runTo(0.1);
    p.responder->SHowKillTextResponder(20);
    p.runTo(0.9);
    p.responder->SHowKillTextResponder(30);  // text 1 again, 0.6 s before its first end
    EXPECT_EQ(p.label(0), "+30");
    EXPECT_EQ(p.label(1), "+20");
    EXPECT_FLOAT_EQ(p.scale(0), 2.0f);
    // Three shows on two texts use slots 0, 1, 0 and leave the index at 1.
    EXPECT_EQ(p.responder->poolIndex, 1);
    // The first show of text 0 would have ended at 1.5 s; its second, begun at 0.9 s, holds until
    // 1.9 s. Text 1, begun at 0.1 s, ended at 1.6 s.
    p.runTo(1.7);
    EXPECT_TRUE(p.shown(0));
    EXPECT_FLOAT_EQ(p.texts[0]->alpha(), 1.0f);
    EXPECT_FALSE(p.shown(1));
    // The restarted show ends at 0.9 + 1.5 = 2.4 s.
    p.runTo(2.5);
    EXPECT_FALSE(p.shown(0));
}

TEST(KillTextResponder, WithoutTextsNothingHappens) {
    PopUps p(0);
    // An empty ring returns before the modulo, which would otherwise divide by zero.
    p.responder->SHowKillTextResponder(45);
    p.runTo(2.0);
    EXPECT_EQ(p.responder->poolIndex, 0);
}
