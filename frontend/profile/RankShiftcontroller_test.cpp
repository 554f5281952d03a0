/*
 * Tests the rank-up panel by building it in a small test world, enabling it and reading back the
 * stored rank, the labels, the images and the activation flags. Checks made right after enabling
 * cover the part of the routine that runs before its first wait; the others advance the world's
 * frames to reach the bar and the button. Stored ranks are set before enabling, because the
 * routine reads them at once. The Panel fixture supplies the scene parts, and the rank table's
 * regular values let each expected name, badge and target be worked out from its row number.
 */
#include "frontend/profile/RankShiftcontroller.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/platform/platform_runtime.h"
#include "engine/platform/testing/platform_fixture.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/RanksProfiles.h"
#include "services/ads/testing/analytics_journal.h"

namespace {

using engine::Prefs;

// No case stores INT_MIN, so it can stand for an absent key both in the case tables and as the
// default in storedRank.
constexpr int none = INT_MIN;   // no stored rank
constexpr double frame = 1.0 / 60.0;

// Row i: name "R<i>", badge "B<i>", target 1000 + 1500 i (row 1: 2500).
std::vector<RankAssets> table(int rows) {
    std::vector<RankAssets> out;
    for (int i = 0; i < rows; ++i) out.push_back({1000 + 1500 * i, "B" + std::to_string(i), "R" + std::to_string(i)});
    return out;
}

// The panel's object (inactive until enabled) with every field it writes, over the rank table
// "RanksTest" rewritten to `rows` rows.
struct Panel {
    // The parts a test looks at directly; the labels and images are reached through the
    // component's own fields.
    engine::Ref<engine::SceneObject> root, main, bar, button, reward;
    engine::Ref<RankShiftcontroller> shift;

    explicit Panel(int rows = 10) {
        auto ranks = engine::AssetRef<RanksProfiles>::load("RanksTest");
        ranks->RankXpModels = table(rows);
        root = engine::SceneObject::create("RankUpPanel");
        // Switched off before the component is added, so that building the panel does not already
        // perform a rank-up.
        root->setActive(false);
        shift = root->add<RankShiftcontroller>();
        shift->RankProfiles = ranks;
        shift->CurrentAcquiredRankImg = part("CurrentImg").add<engine::Image>();
        shift->CurrentAcquiredRankName = part("CurrentName").add<engine::Text>();
        shift->PreviousRankImg = part("PreviousImg").add<engine::Image>();
        shift->PreviousRankName = part("PreviousName").add<engine::Text>();
        shift->NextRankImg = part("NextImg").add<engine::Image>();
        shift->NextRankName = part("NextName").add<engine::Text>();
        shift->CurrentAcquiredRank = part("RankTxt").add<engine::Text>();
        auto& beat = part("BeatTxt").add<engine::Text>();
        // A marker text: if it is still there after enabling, the routine left the line alone.
        beat.text = "scene text";
        shift->BeatTxt = beat;
        main = part("MainRankPanel");
        main->setActive(false);
        bar = part("FillBarBg");
        bar->setActive(false);
        // The fill and the XP text are children of the bar, so they appear together with it. The
        // zero fill is the value the timing test expects in the bar's first frame.
        auto& fill = engine::SceneObject::create("Fill", *bar)->add<engine::Image>();
        fill.setFillAmount(0.0f);
        shift->FillBarImg = fill;
        shift->NextRankXp = engine::SceneObject::create("XpTxt", *bar)->add<engine::Text>();
        button = part("ContinueButton");
        button->setActive(false);
        // Created without the panel's root as parent, so closing the panel does not hide it too.
        reward = engine::SceneObject::create("RewardPanel");
        reward->setActive(false);
        shift->MainRankPanel = main;
        shift->FillBarBg = bar;
        shift->ContinueButton = button;
        shift->rewardPanel = reward;
    }

    engine::SceneObject& part(const char* name) { return *engine::SceneObject::create(name, *root); }
    // Runs onEnable and the routine up to its first wait before returning. The root must be
    // inactive beforehand, or there is no change to react to.
    void enable() { root->setActive(true); }
    std::string text(const engine::Ref<engine::Text>& t) const { return t->text; }
    float fill() const { return shift->FillBarImg->fillAmount(); }
};

int storedRank() { return Prefs::getInt("PLAYER_RANK", none); }


}  // namespace

TEST(RankShiftcontroller, InitStoresTheFiguresAndLogsThemAsErrors) {
    engine::test::World world;
    Panel panel;
    engine::LogCapture log;
    // Both figures are exact as floats, so they can be compared with ==, and 150.5 shows that the
    // fraction reaches the log.
    panel.shift->Init(1000.0f, 150.5f);
    EXPECT_EQ(panel.shift->previousRankXpGained, 1000.0f);
    EXPECT_EQ(panel.shift->previousRankXpBalance, 150.5f);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Previous Ranks Xp value : 1000"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Previous Ranks Xp Balance : 150.5"), 1);
    EXPECT_EQ(storedRank(), none);   // nothing happens before the panel is enabled
}

// The rank-up of the enabling frame: the stored rank, the rank text and the three rows shown,
// read through the table's clamp at both ends.
TEST(RankShiftcontroller, EnablingRaisesTheRankAndShowsItBetweenItsNeighbours) {
    struct Case {
        const char* name;
        int rows;
        int stored;
        int storedAfter;
        const char* rankText;
        int previous, current, next;   // rows shown
    };
    // In the short table the new index 5 has neighbours 4 and 6, and all three are clamped to row
    // 2. Past the top the store goes from 49 to 50, yet the index is read as 49, so the rows are
    // 48, 49 and, for 50, again 49. From -5 the store becomes -4, which reads as 0.
    for (const Case& c : {
             Case{"leaving index 0", 10, none, 1, "Rank <color=yellow>2", 0, 1, 2},
             Case{"a middle rank", 10, 4, 5, "Rank <color=yellow>6", 4, 5, 6},
             Case{"into the last row of 50", 50, 48, 49, "Rank <color=yellow>50", 48, 49, 49},
             Case{"past the top the store still counts", 50, 49, 50, "Rank <color=yellow>50", 48, 49, 49},
             Case{"the largest stored rank does not wrap", 50, INT_MAX, INT_MAX, "Rank <color=yellow>50", 48, 49, 49},
             Case{"a negative stored rank reads as 0", 10, -5, -4, "Rank <color=yellow>1", 0, 0, 1},
             Case{"a short table shows its last row", 3, 4, 5, "Rank <color=yellow>3", 2, 2, 2},
         }) {
        SCOPED_TRACE(c.name);
        // Declared before the panel, so it is destroyed after it.
        engine::test::World world;
        Panel panel(c.rows);
        // The first case leaves the key unset and so covers a player who has no stored rank yet.
        if (c.stored != none) Prefs::setInt("PLAYER_RANK", c.stored);
        panel.enable();
        EXPECT_EQ(storedRank(), c.storedAfter);
        EXPECT_EQ(panel.text(panel.shift->CurrentAcquiredRank), c.rankText);
        EXPECT_EQ(panel.shift->PreviousRankImg->sprite, "B" + std::to_string(c.previous));
        EXPECT_EQ(panel.text(panel.shift->PreviousRankName), "R" + std::to_string(c.previous));
        EXPECT_EQ(panel.shift->CurrentAcquiredRankImg->sprite, "B" + std::to_string(c.current));
        EXPECT_EQ(panel.text(panel.shift->CurrentAcquiredRankName), "R" + std::to_string(c.current));
        EXPECT_EQ(panel.shift->NextRankImg->sprite, "B" + std::to_string(c.next));
        EXPECT_EQ(panel.text(panel.shift->NextRankName), "R" + std::to_string(c.next));
    }
}

TEST(RankShiftcontroller, TheEventNamesTheRankBeingLeftAndNeedsTheFacade) {
    struct Case {
        const char* name;
        bool facade;
        bool rankTable;
        int stored;
        std::vector<std::string> events;
    };
    // The number is the old index + 1: index 48 sends 49 although the panel then shows rank 50.
    // INT_MAX is read as 49, so adding 1 gives 50 and does not overflow.
    for (const Case& c : {Case{"leaving index 0", true, true, none, {"Rank_Acquired_1"}},
                          Case{"leaving index 48", true, true, 48, {"Rank_Acquired_49"}},
                          Case{"past the top the read is capped", true, true, INT_MAX, {"Rank_Acquired_50"}},
                          Case{"no facade, no event", false, true, none, {}},
                          Case{"no rank table, no event", true, false, none, {}}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::test::TempFolder folder;
        engine::PlatformRuntime::start(folder.path(), engine::PlatformConfig{});
        if (c.facade) {
            // This scene brings in the ads facade; the cases without it skip the load, so
            // PushAnalyticEvent returns at its first check.
            engine::Scenes::load("ServicesTest");
            world.runFrames(2);
        }
        Panel panel(50);
        // RankUp stops at its own table check here, before it gets to the event.
        if (!c.rankTable) panel.shift->RankProfiles = {};
        if (c.stored != none) Prefs::setInt("PLAYER_RANK", c.stored);
        panel.enable();
        // Comparing the whole list also proves that one enabling sends no second event.
        EXPECT_EQ(analyticsEventNames(folder), c.events);
    }
}

// Gained 1000 and a balance of 150 into a rank whose target is 2500: the main panel after 1 s,
// the bar at 2 s from "1000/2500", its run over 2 s to "1250/2500" and half full, the continue
// button one frame later. Every wait is on scaled time.
TEST(RankShiftcontroller, TheRoutineRunsItsStepsOnScaledTime) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        engine::test::World world;
        Panel panel;
        panel.shift->Init(1000.0f, 150.0f);
        // Lets the clock move on first, so the times below have to be measured from t0 and not
        // from zero.
        world.runFrames(3);
        engine::setTimeScale(scale);
        // Locked on purpose, so that the check after enabling shows that onEnable releases the
        // cursor.
        engine::Input::setCursorLock(engine::CursorLock::Locked);
        const double t0 = engine::realTime();
        panel.enable();
        EXPECT_EQ(engine::Input::cursorLock(), engine::CursorLock::None);
        EXPECT_FALSE(panel.main->activeSelf());
        EXPECT_FALSE(panel.bar->activeSelf());

        double mainAt = -1, barAt = -1, buttonAt = -1;
        std::string barText;
        float firstFill = -1;
        std::vector<float> fills;
        // The limit of 20 s ends the loop if the button never shows; the slowest case needs about
        // 8 s.
        while (buttonAt < 0 && engine::realTime() < t0 + 20) {
            world.frame();
            const double t = engine::realTime() - t0;
            if (mainAt < 0 && panel.main->activeSelf()) mainAt = t;
            // Text and fill are taken in the frame the bar appears, before the fill loop
            // overwrites them.
            if (barAt < 0 && panel.bar->activeSelf()) {
                barAt = t;
                barText = panel.text(panel.shift->NextRankXp);
                firstFill = panel.fill();
            }
            if (barAt >= 0) fills.push_back(panel.fill());
            if (panel.button->activeSelf()) buttonAt = t;
        }
        // At scale 0.5 the waits take twice as long in real time: main panel at 2 s, bar at 4 s,
        // end of the run at 8 s.
        const double stretch = 1.0 / scale;
        // The tolerance is far below one frame of about 0.0167 s, so a step that slips by a single
        // frame fails.
        EXPECT_NEAR(mainAt, 1.0 * stretch, 1e-4);
        EXPECT_NEAR(barAt, 2.0 * stretch, 1e-4);
        EXPECT_EQ(barText, "1000/2500");
        EXPECT_EQ(firstFill, 0.0f);   // the bar's first frame still shows what the scene set
        // At scale 1 the fill loop makes 120 passes, the first one frame after the bar appears and
        // the last at 4 s. The wait that closes the last pass adds one frame, which the time scale
        // does not stretch.
        EXPECT_NEAR(buttonAt, 4.0 * stretch + frame, 1e-4);
        EXPECT_EQ(panel.text(panel.shift->NextRankXp), "1250/2500");
        EXPECT_FLOAT_EQ(panel.fill(), 0.5f);
        for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
        // The panel stays open: the continue button closes it.
        world.runFrames(60);
        EXPECT_TRUE(panel.root->activeSelf());
        EXPECT_TRUE(panel.button->activeSelf());
    }
}

TEST(RankShiftcontroller, TheBarShowsTheWholePartOfTheXp) {
    struct Case { float gained, balance; const char* atBar; const char* atEnd; };
    // The end figure is gained + balance + 100, cut to its whole part: 999.9 + 0.6 + 100 = 1100.5
    // gives 1100, and -0.5 + 100 = 99.5 gives 99. A start of -0.5 must read "0", without a minus
    // sign.
    for (const Case& c : {Case{999.9f, 0.6f, "999/2500", "1100/2500"},
                          Case{0.0f, -100.0f, "0/2500", "0/2500"},
                          Case{-0.5f, 0.0f, "0/2500", "99/2500"}}) {
        SCOPED_TRACE(c.atBar);
        engine::test::World world;
        Panel panel;
        panel.shift->Init(c.gained, c.balance);
        panel.enable();
        while (!panel.bar->activeSelf() && engine::realTime() < 3.0) world.frame();
        // The loop above stops in the frame the bar appears, so this is still the starting text.
        EXPECT_EQ(panel.text(panel.shift->NextRankXp), c.atBar);
        world.runUntil(5.0);
        EXPECT_EQ(panel.text(panel.shift->NextRankXp), c.atEnd);
    }
}

// A table without a usable target for the new rank shows the bar full instead of a fill that is
// not a number.
TEST(RankShiftcontroller, ATargetOfZeroOrLessFillsTheBar) {
    for (const int target : {0, -5}) {
        SCOPED_TRACE(target);
        engine::test::World world;
        Panel panel;
        // Row 1 is the rank entered when nothing is stored, so its target is the one the bar uses.
        panel.shift->RankProfiles->RankXpModels[1].TargetXp = target;
        panel.shift->Init(1000.0f, 150.0f);
        panel.enable();
        // Half way through the run, where a target of 2500 would give 1125 / 2500 = 0.45; a full
        // bar here shows that the division was skipped.
        world.runUntil(3.0);
        EXPECT_EQ(panel.fill(), 1.0f);
        world.runUntil(5.0);
        EXPECT_EQ(panel.fill(), 1.0f);
        EXPECT_FALSE(std::isnan(panel.fill()));
        EXPECT_EQ(panel.text(panel.shift->NextRankXp), "1250/" + std::to_string(target));
        EXPECT_TRUE(panel.button->activeSelf());
    }
}

// Without a rank table there is nothing to show, but the result screen waiting on the panel must
// be able to go on.
TEST(RankShiftcontroller, WithoutARankTableTheContinueButtonShowsAtOnce) {
    engine::test::World world;
    Panel panel;
    panel.shift->RankProfiles = {};
    Prefs::setInt("PLAYER_RANK", 3);
    engine::LogCapture log;
    panel.enable();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("RankProfiles is not set"));
    // The early return comes before NewRankAcquired, so the stored rank is untouched.
    EXPECT_EQ(storedRank(), 3);
    EXPECT_TRUE(panel.button->activeSelf());
    // Later than the end of a normal run, so a routine still going would have shown both parts by
    // now.
    world.runUntil(5.0);
    EXPECT_FALSE(panel.main->activeSelf());
    EXPECT_FALSE(panel.bar->activeSelf());
}

// New ranks 1 to 9 get a share of r x 10 + 4 to r x 10 + 8 percent; from 10 on the scene's text
// stays, and a panel without the line still ranks up.
TEST(RankShiftcontroller, TheBeatLineDrawsItsShareWithBothEndsReached) {
    engine::test::World world;
    // A fixed seed repeats the same draws on every run, and 200 draws over five values make
    // missing one of them extremely unlikely.
    engine::Random::seed(1);
    Panel panel(50);
    const std::string head = "You beat <color=yellow>";
    const std::string tail = "%</color> of the players in rank";
    for (int rank = 1; rank <= 9; ++rank) {
        SCOPED_TRACE(rank);
        std::set<int> seen;
        for (int draw = 0; draw < 200; ++draw) {
            // Each enabling raises the stored rank, so it is set back before every draw.
            Prefs::setInt("PLAYER_RANK", rank - 1);
            panel.enable();
            const std::string text = panel.text(panel.shift->BeatTxt);
            ASSERT_EQ(text.substr(0, head.size()), head);
            ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
            // std::stoi stops at the percent sign, so only the number is kept.
            seen.insert(std::stoi(text.substr(head.size())));
            // Switching the root off stops the routine at its first wait and lets the next enable
            // fire again.
            panel.root->setActive(false);
        }
        EXPECT_EQ(seen, (std::set<int>{rank * 10 + 4, rank * 10 + 5, rank * 10 + 6, rank * 10 + 7, rank * 10 + 8}));
    }

    // The draws have overwritten the marker, so it is restored. A stored 9 becomes 10, the first
    // index above beatRankLimit.
    panel.shift->BeatTxt->text = "scene text";
    Prefs::setInt("PLAYER_RANK", 9);
    panel.enable();
    EXPECT_EQ(panel.text(panel.shift->BeatTxt), "scene text");
    panel.root->setActive(false);

    panel.shift->BeatTxt = {};
    Prefs::setInt("PLAYER_RANK", 0);
    panel.enable();
    EXPECT_EQ(storedRank(), 1);
    EXPECT_EQ(panel.text(panel.shift->CurrentAcquiredRank), "Rank <color=yellow>2");
}

TEST(RankShiftcontroller, DisablingStopsOnlyTheAnimationAndClosingOpensTheRewardPanel) {
    engine::test::World world;
    Panel panel;
    panel.enable();
    world.runUntil(0.5);
    // Disables the component alone and leaves the root active, so the parts stay hidden because
    // the routine stopped, not because their parent is off.
    panel.shift->setEnabled(false);
    EXPECT_EQ(storedRank(), 1);   // the rank-up has happened
    EXPECT_TRUE(panel.shift->ShiftSequence.done());
    EXPECT_FALSE(panel.button->activeSelf());
    world.runUntil(6.0);
    EXPECT_FALSE(panel.main->activeSelf());
    EXPECT_FALSE(panel.bar->activeSelf());
    EXPECT_FALSE(panel.button->activeSelf());

    // Each enabling is one more rank-up, whatever the XP.
    panel.shift->setEnabled(true);
    EXPECT_EQ(storedRank(), 2);
    // Enabled again at 6 s, the main panel is due at 7 s, the bar at 8 s and the button just after
    // 10 s, so this closes the panel in the middle of the fill.
    world.runUntil(8.5);
    EXPECT_TRUE(panel.main->activeSelf());
    panel.shift->CloseAndShowRewardPanel();
    EXPECT_TRUE(panel.reward->activeSelf());
    EXPECT_FALSE(panel.root->activeSelf());
    EXPECT_TRUE(panel.shift->ShiftSequence.done());
    // Past the time the button was due, which proves that closing ended the routine.
    world.runUntil(12.0);
    EXPECT_FALSE(panel.button->activeSelf());

    // Without a reward panel it only closes.
    panel.shift->rewardPanel = {};
    // Closing switched off only the root, so activating it runs onEnable again and the rank goes
    // from 2 to 3.
    panel.enable();
    EXPECT_EQ(storedRank(), 3);
    panel.shift->CloseAndShowRewardPanel();
    EXPECT_FALSE(panel.root->activeSelf());
}
