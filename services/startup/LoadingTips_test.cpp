/*
 * Checks which tips appear and when the routine stops. Tips holds an inactive object with a text
 * and the component; periods() activates it and samples the text once for each 2 s period. Draws
 * are random, so the tests assert rules that hold for each possible draw, not a fixed order.
 */
#include "services/startup/LoadingTips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

// Tips on a text, inactive until shown; `shownEvery` reads the text every 2 s period.
struct Tips {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<LoadingTips> tips;
    engine::Ref<engine::Text> text;

    explicit Tips(std::vector<std::string> list) {
        o = world.spawnObject("Tips");
        o->setActive(false);
        text = o->add<engine::Text>();
        tips = o->add<LoadingTips>();
        tips->tipsText = text;
        tips->tips = std::move(list);
    }
    std::vector<std::string> periods(int count) {
        std::vector<std::string> out;
        o->setActive(true);
        const double start = engine::unscaledTime();
        for (int i = 0; i < count; ++i) {
            // Samples fall in the middle of a period, at 1, 3 and 5 s after activation, away from
            // the changes at 2 and 4 s. This relies on the default changeTipAfterSeconds.
            world.runUntil(start + 2.0 * i + 1.0);
            out.push_back(text->text);
        }
        return out;
    }
};

}  // namespace

TEST(LoadingTips, TwoTipsAlternateAndOneStays) {
    {
        Tips t({"Take cover.", "Aim for the head."});
        const auto seen = t.periods(6);
        // With two tips, never repeating the last one means strict alternation, whichever comes
        // first.
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
    }
    {
        Tips t({"Take cover."});
        EXPECT_EQ(t.periods(4), std::vector<std::string>(4, "Take cover."));
    }
}

TEST(LoadingTips, ABlankTipKeepsThePreviousOne) {
    // The two draws alternate: every second period draws the blank tip and shows what was there.
    Tips t({"Take cover.", "   "});
    t.text->text = "Loading";
    const auto seen = t.periods(6);
    // The first draw decides: a blank tip leaves "Loading" on screen, and the second draw must
    // then be the other tip. From the second sample on, the text is the same in both cases.
    const bool blankFirst = seen[0] == "Loading";
    EXPECT_EQ(seen[1], "Take cover.");
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], "Take cover.") << i;
    EXPECT_TRUE(blankFirst || seen[0] == "Take cover.");
}

TEST(LoadingTips, NoTipsOrNoTextEndsTheRoutine) {
    {
        Tips t({});
        // A marker text: an empty list must leave it as it is.
        t.text->text = "-";
        EXPECT_EQ(t.periods(2), std::vector<std::string>(2, "-"));
    }
    {
        Tips t({"Take cover."});
        // Cut off from its text, the component must end its routine without writing to the
        // object's text, which stays empty.
        t.tips->tipsText = {};
        t.periods(2);
        EXPECT_EQ(t.text->text, "");
    }
}

TEST(LoadingTips, DisablingStopsAndEnablingRestarts) {
    Tips t({"A", "B", "C"});
    t.periods(1);
    t.o->setActive(false);
    const std::string held = t.text->text;
    // Six seconds cover three periods, so a routine still running would have changed the tip.
    t.world.runUntil(engine::unscaledTime() + 6.0);
    EXPECT_EQ(t.text->text, held);
    t.o->setActive(true);
    // lastTipIndex survives the stop, so the first draw after enabling excludes the held tip.
    EXPECT_NE(t.text->text, held) << "a new tip at once, never the last one";
}

TEST(LoadingTips, GetRandomTipIndexNeverRepeatsTheLastOne) {
    engine::test::World world;
    // No text is assigned, so the component's own routine ends at once and leaves lastTipIndex to
    // the test.
    auto tips = world.spawn<LoadingTips>("Tips");
    tips->tips = {"A"};
    tips->lastTipIndex = 0;
    EXPECT_EQ(tips->GetRandomTipIndex(), 0);
    tips->tips = {"A", "B", "C"};
    for (int last = 0; last < 3; ++last) {
        tips->lastTipIndex = last;
        // Repeated because the draw is random: a plain draw from three would miss the last index
        // 20 times running with a chance of about 0.0003.
        for (int i = 0; i < 20; ++i) {
            const int index = tips->GetRandomTipIndex();
            EXPECT_NE(index, last);
            EXPECT_GE(index, 0);
            EXPECT_LT(index, 3);
        }
    }
}
