/*
 * Opens the statistics screen from its template in a test world and compares its texts, badges and
 * bar fills with expected values. Lifetime and rank figures are set up as stored preferences,
 * recent matches as records in the profile asset. A test changes this data first and then closes
 * and reopens the screen, because the screen takes in new data only when it is enabled. Each case
 * builds a Screen of its own, so its world and screen are not shared with the case before.
 */
#include "frontend/profile/StatsScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/content.h"
#include "engine/data/prefs.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"

namespace {

using engine::Prefs;

// The shipped screen template on the world, open, and what it shows.
struct Screen {
    // Declared first, so the world is destroyed last, after the reference to the screen object it
    // hosts.
    engine::test::World world;
    engine::Ref<engine::SceneObject> object;
    StatsScreen* screen = nullptr;

    Screen() {
        object = engine::create("StatsScreen");
        // Stays null when the template or its component is not found. The accessors below
        // dereference it unchecked, so a test that may meet this case asserts it first.
        screen = object ? object->find<StatsScreen>() : nullptr;
    }
    PlayerStatsProfileInfo& profile() const { return *screen->PlayerStatsProfile; }
    RanksProfiles& ranks() const { return *screen->RankPrifiles; }
    // Closes and opens the screen, then lets its fill run.
    void reopen() {
        // Switching off first is what makes the next line count as an enabling. The single frame
        // covers the one-frame wait of the fill, and without it the old texts would still be
        // there.
        object->setActive(false);
        object->setActive(true);
        world.frame();
    }
    static std::string text(const engine::Ref<engine::Text>& t) { return t ? t->text : "(unset)"; }
    // Keyed by field name, so a table of cases can list just the figures it cares about. A
    // reference left unset in the template reads "(unset)" and fails as a plain text mismatch
    // instead of a null access.
    std::map<std::string, std::string> shown() const {
        const StatsScreen& s = *screen;
        return {
            {"KillTxt", text(s.KillTxt)},
            {"DeathsTxt", text(s.DeathsTxt)},
            {"KDTxt", text(s.KDTxt)},
            {"VictoriesTxt", text(s.VictoriesTxt)},
            {"LossesTxt", text(s.LossesTxt)},
            {"MVpTxt", text(s.MVpTxt)},
            {"KillTxt_5Matches", text(s.KillTxt_5Matches)},
            {"DeathsTxt_5Matches", text(s.DeathsTxt_5Matches)},
            {"KDTxt_5Matches", text(s.KDTxt_5Matches)},
            {"VictoriesTxt_5Matches", text(s.VictoriesTxt_5Matches)},
            {"LossesTxt_5Matches", text(s.LossesTxt_5Matches)},
            {"MVpTxt_5Matches", text(s.MVpTxt_5Matches)},
            {"WinRationTxt", text(s.WinRationTxt)},
        };
    }
};

}  // namespace

// No reopening here: the fill under test is the one started when the template was created.
TEST(StatsScreen, AFreshInstallShowsZerosAndEmptyBars) {
    Screen s;
    ASSERT_TRUE(s.screen);
    s.world.frame();
    s.world.frame();
    for (const auto& [field, value] : s.shown()) {
        SCOPED_TRACE(field);
        // The prefix "KD" catches both ratio fields, lifetime and recent, which print two decimals
        // even at zero.
        const char* expected = field.starts_with("KD") ? "0.00" : field == "WinRationTxt" ? "0%" : "0";
        EXPECT_EQ(value, expected);
    }
    // Zero victories of zero matches must give an empty bar, not the result of a division by zero.
    EXPECT_EQ(s.screen->WinRateFillBar->fillAmount(), 0.0f);
    EXPECT_EQ(s.screen->FillBarXp->fillAmount(), 0.0f);
}

// Each record lists, after its first value, kills, deaths, victories, losses and the MVP flag. In
// the first case the kills are 5+3+8+2+6 = 24 and the deaths 2+3+0+4+1 = 10, so the ratio is 2.40.
// The sixth record, with 100 kills and 100 deaths, would show at once if it were counted.
TEST(StatsScreen, TheRecentFiguresAreTheFiveOldestMatches) {
    struct Case {
        const char* name;
        std::vector<PlayerStatsBlock> history;
        std::map<std::string, std::string> shown;
    };
    // The last case needs sums wider than 32 bits, since 2147483647 twice is 4294967294. Divided
    // by 2 deaths it must print 2147483647.00, which single precision cannot hold: it would round
    // to 2147483648.
    const Case cases[] = {
        {"six records: the first five",
         {{0, 5, 2, 1, 0, false}, {0, 3, 3, 0, 1, false}, {0, 8, 0, 1, 0, true}, {0, 2, 4, 0, 1, false},
          {0, 6, 1, 0, 0, true}, {0, 100, 100, 1, 0, true}},
         {{"KillTxt_5Matches", "24"}, {"DeathsTxt_5Matches", "10"}, {"KDTxt_5Matches", "2.40"},
          {"VictoriesTxt_5Matches", "2"}, {"LossesTxt_5Matches", "2"}, {"MVpTxt_5Matches", "2"}}},
        {"no deaths: the kills sum", {{0, 3, 0, 1, 0, false}, {0, 4, 0, 0, 0, false}},
         {{"KillTxt_5Matches", "7"}, {"DeathsTxt_5Matches", "0"}, {"KDTxt_5Matches", "7.00"}}},
        {"no kills and no deaths", {{0, 0, 0, 0, 1, false}}, {{"KDTxt_5Matches", "0.00"}, {"LossesTxt_5Matches", "1"}}},
        {"sums past the 32-bit range",
         {{0, 2147483647, 1, 0, 0, false}, {0, 2147483647, 1, 0, 0, false}},
         {{"KillTxt_5Matches", "4294967294"}, {"KDTxt_5Matches", "2147483647.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        ASSERT_TRUE(s.screen);
        // Written straight into the asset, so these cases test the summing without the stored
        // format.
        s.profile().PlayerMatchesRecord = c.history;
        s.reopen();
        const auto shown = s.shown();
        // Only the figures named by the case are compared. A misspelt field name makes at() throw,
        // so it cannot pass unnoticed.
        for (const auto& [field, value] : c.shown) EXPECT_EQ(shown.at(field), value) << field;
    }
}

// Takes the same path from the stored text on: preference, LoadPlayerData, profile records,
// screen.
TEST(StatsScreen, AStoredHistoryOfSixMatchesShowsItsFirstFive) {
    Screen s;
    Prefs::setString("PlayerMatchesRecordKey",
                     engine::Content::readFile("testdata/history/six_valid.json").value_or(""));
    // The preference was written after the screen was created, so the profile has to be loaded
    // explicitly before the reopening.
    s.profile().LoadPlayerData();
    // Stops here unless all six records were read; otherwise the totals below would not prove that
    // the sixth is left out.
    ASSERT_EQ(s.profile().GetStatsRecord().size(), 6u);
    s.reopen();
    const auto shown = s.shown();
    EXPECT_EQ(shown.at("KillTxt_5Matches"), "24");
    EXPECT_EQ(shown.at("DeathsTxt_5Matches"), "10");
    EXPECT_EQ(shown.at("KDTxt_5Matches"), "2.40");
    EXPECT_EQ(shown.at("VictoriesTxt_5Matches"), "2");
    EXPECT_EQ(shown.at("LossesTxt_5Matches"), "2");
    EXPECT_EQ(shown.at("MVpTxt_5Matches"), "1");
    EXPECT_EQ(shown.at("KillTxt"), "0") << "the history feeds no lifetime counter";
}

// The counters are read from the preferences when the screen opens, so the values set here need no
// profile load.
TEST(StatsScreen, LifetimeCountersAndTheWinRateOfAllPlayedMatches) {
    struct Case {
        int victories, played;
        const char* text;
        float fill;
    };
    // The text is rounded while the bar keeps the fraction: 2 of 3 prints 67% but fills 0.6667. No
    // matches played gives 0%, and results outside the range stop at its ends: 9 of 4 would be
    // 225% and shows 100%, -3 of 4 shows 0%.
    for (const Case& c : {Case{3, 4, "75%", 0.75f}, Case{2, 3, "67%", 2.0f / 3.0f}, Case{5, 0, "0%", 0.0f},
                          Case{9, 4, "100%", 1.0f}, Case{-3, 4, "0%", 0.0f}}) {
        SCOPED_TRACE(c.text);
        Screen s;
        Prefs::setInt("VICTORIES", c.victories);
        Prefs::setInt("ALL_PLAYED_MATCHES", c.played);
        Prefs::setInt("TOTALKILLS", 7);
        Prefs::setInt("LOSSES", 1);
        Prefs::setInt("MVP", 2);
        s.reopen();
        EXPECT_EQ(s.shown().at("WinRationTxt"), c.text);
        EXPECT_FLOAT_EQ(s.screen->WinRateFillBar->fillAmount(), c.fill);
        EXPECT_EQ(s.shown().at("KillTxt"), "7");
        // No deaths are stored, so the ratio is the kill count itself: 7 kills give 7.00.
        EXPECT_EQ(s.shown().at("KDTxt"), "7.00");
        EXPECT_EQ(s.shown().at("LossesTxt"), "1");
        EXPECT_EQ(s.shown().at("MVpTxt"), "2");
        // The victories text shows the stored number as it is, even -3; only the win rate is
        // limited.
        EXPECT_EQ(s.shown().at("VictoriesTxt"), std::to_string(c.victories));
    }
}

// A stored rank of 73 is shown as index 49, hence number 50. The next number still counts on to
// 51, while the next badge stays that of row 49. Its 130000 XP against 127500 would be a fill of
// about 1.02 and stops at 1.
TEST(StatsScreen, TheRankPartShowsTheRankItsNextBadgeAndTheXpBar) {
    struct Case {
        const char* name;
        int rank;
        int xp;
        int target;   // -1: the shipped table's
        const char *shown, *next, *xpText;
        const char *badge, *nextBadge;
        float fill;
    };
    // A target of zero or below gives a full bar without dividing by it, and the text still prints
    // the target unchanged, as in "50/-20".
    for (const Case& c : {Case{"index 0", 0, 50, -1, "1", "2", "50/100", "RankBadge01", "RankBadge02", 0.5f},
                          Case{"index 49: the next badge is row 49", 73, 130000, -1, "50", "51", "130000/127500",
                               "RankBadge50", "RankBadge50", 1.0f},
                          Case{"a target of 0 fills the bar", 0, 50, 0, "1", "2", "50/0", "RankBadge01", "RankBadge02", 1.0f},
                          Case{"a negative target too", 0, 50, -20, "1", "2", "50/-20", "RankBadge01", "RankBadge02", 1.0f}}) {
        SCOPED_TRACE(c.name);
        Screen s;
        Prefs::setInt("PLAYER_RANK", c.rank);
        Prefs::setInt("XP", c.xp);
        // Row 0 is the one to change because the cases that set a target use rank 0. As -1 means
        // "keep the table", it cannot serve as a tested target.
        if (c.target != -1) s.ranks().RankXpModels[0].TargetXp = c.target;
        s.reopen();
        const StatsScreen& screen = *s.screen;
        EXPECT_EQ(screen.CurrentRankTxt->text, c.shown);
        EXPECT_EQ(screen.CurrentRankMainTxt->text, c.shown);
        EXPECT_EQ(screen.NextRankTxt->text, c.next);
        EXPECT_EQ(screen.CurrentTotalXp->text, c.xpText);
        // Compared with the table's own answer, so renaming a rank in the asset does not break the
        // test.
        EXPECT_EQ(screen.CurrentRankIconNameTxt->text, s.ranks().GetCurrentRankName());
        EXPECT_EQ(screen.CurrentRankImg->sprite, c.badge);
        EXPECT_EQ(screen.MainCurrentRankImg->sprite, c.badge);
        EXPECT_EQ(screen.NextRankImg->sprite, c.nextBadge);
        EXPECT_FLOAT_EQ(screen.FillBarXp->fillAmount(), c.fill);
    }
}

// The marker text "before" survives the enabling itself and is replaced one frame later. The
// counter changed to 9 afterwards must not appear until the screen is opened again.
TEST(StatsScreen, TheFillRunsOneFrameAfterEachEnabling) {
    Screen s;
    Prefs::setInt("TOTALKILLS", 4);
    s.screen->KillTxt->text = "before";
    s.object->setActive(false);
    s.object->setActive(true);
    EXPECT_EQ(s.screen->KillTxt->text, "before");
    s.world.frame();
    EXPECT_EQ(s.screen->KillTxt->text, "4");
    Prefs::setInt("TOTALKILLS", 9);
    s.world.frame();
    EXPECT_EQ(s.screen->KillTxt->text, "4") << "only an enabling fills";
    s.reopen();
    EXPECT_EQ(s.screen->KillTxt->text, "9");
}

// The four cleared references cover texts and images from different parts of the screen. The
// deaths text must still be filled, which shows that an unset field is skipped without ending the
// fill.
TEST(StatsScreen, UnsetTextsAndImagesAreSkipped) {
    Screen s;
    s.screen->KillTxt = {};
    s.screen->FillBarXp = {};
    s.screen->NextRankImg = {};
    s.screen->WinRationTxt = {};
    Prefs::setInt("TOTALDEATHS", 3);
    // Capturing starts before the reopening, so errors logged during the fill are counted too.
    engine::LogCapture log;
    s.reopen();
    EXPECT_EQ(s.screen->DeathsTxt->text, "3");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The 300 records would make repeated work on the history costly. Three frames let the fill finish
// before the counting scope opens, so only idle frames are measured.
TEST(StatsScreen, AnIdleScreenCostsNoAllocationPerFrame) {
    Screen s;
    s.profile().PlayerMatchesRecord.assign(300, {0, 1, 1, 1, 0, false});
    s.reopen();
    s.world.runFrames(3);
    engine::test::AllocationScope scope;
    s.world.runFrames(300);
    EXPECT_EQ(scope.count(), 0u);
}
