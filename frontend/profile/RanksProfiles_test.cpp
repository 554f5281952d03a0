/*
 * Checks how the stored rank is read, how rows are chosen from the rank table, how a rank-up is
 * stored and how stored values are changed by type. The cases run in a world of their own and
 * write their starting values to the stored preferences first. Log lines are checked along with
 * results, so a changed wording or level fails here too.
 */
#include "frontend/profile/RanksProfiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

namespace {

using engine::Prefs;

// Rows "R0".. with badges "B0".. and targets 10, 20, ...
RanksProfiles rankTable(int rows) {
    // Row i has the target (i + 1) * 10 and its index in both texts, so an answer shows which row
    // it came from: row 12 gives "R12" and 130.
    RanksProfiles ranks;
    for (int i = 0; i < rows; ++i)
        ranks.RankXpModels.push_back({(i + 1) * 10, "B" + std::to_string(i), "R" + std::to_string(i)});
    return ranks;
}

}  // namespace

TEST(RanksProfiles, ReadsTheStoredRankWithinTheTable) {
    struct Case {
        const char* name;
        int rows;
        int stored;   // INT32_MIN: none stored
        int rank;
        const char* rankName;
        int target;
    };
    // The two limits are separate. With 3 rows and a stored 10, the rank itself still reads 10,
    // and only the name and target come from the last row, "R2" and 30. With 50 rows and a stored
    // 73, the rank is already cut to 49.
    for (const Case& c : {Case{"fresh install", 50, INT32_MIN, 0, "R0", 10},
                          Case{"a middle rank", 50, 12, 12, "R12", 130},
                          Case{"the last uncapped rank", 50, 48, 48, "R48", 490},
                          Case{"past the top reads 49", 50, 73, 49, "R49", 500},
                          Case{"below zero reads 0", 50, -3, 0, "R0", 10},
                          Case{"a short table keeps to its last row", 3, 10, 10, "R2", 30}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        if (c.stored != INT32_MIN) Prefs::setInt("PLAYER_RANK", c.stored);
        const RanksProfiles ranks = rankTable(c.rows);
        engine::LogCapture log;
        EXPECT_EQ(ranks.GetCurrentRank(), c.rank);
        // The first log line carries the number as stored, before it is limited: for 73 it ends in
        // 73 although the rank returned is 49. The target's line further down carries the limited
        // rank.
        const std::string stored = c.stored == INT32_MIN ? "0" : std::to_string(c.stored);
        EXPECT_TRUE(log.contains("Current rankPLAYER_RANK == " + stored));
        EXPECT_EQ(ranks.GetCurrentRankName(), c.rankName);
        EXPECT_EQ(ranks.GetCurrentTargetXpToNextRank(), c.target);
        EXPECT_TRUE(log.contains("Currebt Randk ==" + std::to_string(c.rank)));
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        EXPECT_EQ(Prefs::hasKey("PLAYER_RANK"), c.stored != INT32_MIN);   // reads write nothing
    }
}

TEST(RanksProfiles, ProfileInfoClampsTheRowAsked) {
    engine::test::World world;
    const RanksProfiles ranks = rankTable(50);
    EXPECT_EQ(ranks.GetTotalRanksLimit(), 50);
    struct Case { int rankNo; int row; };
    // Indices outside the table take the nearest row: -1 and INT32_MIN give row 0, and 50 gives
    // row 49 with the target 500.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{7, 7}, Case{49, 49}, Case{50, 49}, Case{INT32_MIN, 0}}) {
        SCOPED_TRACE(c.rankNo);
        const RankProfileInfo info = ranks.GetRankProfileInfo(c.rankNo);
        EXPECT_EQ(info.rankName, "R" + std::to_string(c.row));
        EXPECT_EQ(info.rankSprite, "B" + std::to_string(c.row));
        EXPECT_EQ(info.targetXp, (c.row + 1) * 10);
    }
}

TEST(RanksProfiles, AnEmptyTableAnswersNothingWithAnError) {
    engine::test::World world;
    // A rank above 0 is stored, so the empty answers come from the missing rows and not from a
    // missing rank.
    Prefs::setInt("PLAYER_RANK", 4);
    const RanksProfiles ranks;
    engine::LogCapture log;
    EXPECT_EQ(ranks.GetCurrentRankName(), "");
    EXPECT_EQ(ranks.GetCurrentTargetXpToNextRank(), 0);
    const RankProfileInfo info = ranks.GetRankProfileInfo(4);
    EXPECT_EQ(info.rankName, "");
    EXPECT_EQ(info.rankSprite, "");
    EXPECT_EQ(info.targetXp, 0);
    // One error for each of the three row lookups above. Asking for the table's size looks up no
    // row and is not an error.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 3);
    EXPECT_EQ(ranks.GetTotalRanksLimit(), 0);
}

TEST(RanksProfiles, RankUpAddsToTheStoredRankAndSaves) {
    struct Case { int stored; int after; int reads; };
    // The stored rank may pass the cap: 49 becomes 50 in the store but still reads as 49. At
    // INT32_MAX the sum stays there instead of wrapping to a negative number.
    for (const Case& c : {Case{4, 5, 5}, Case{49, 50, 49}, Case{INT32_MAX, INT32_MAX, 49}}) {
        SCOPED_TRACE(c.stored);
        engine::test::World world;
        RanksProfiles ranks = rankTable(50);
        Prefs::setInt("PLAYER_RANK", c.stored);
        engine::LogCapture log;
        ranks.NewRankAcquired();
        EXPECT_EQ(Prefs::getInt("PLAYER_RANK"), c.after);
        // Nothing is left pending, so the rank-up has saved the store itself.
        EXPECT_EQ(Prefs::pendingChanges(), 0);
        EXPECT_TRUE(log.contains("PLAYER_RANKTrackedCurrent Count == " + std::to_string(c.after)));
        EXPECT_EQ(ranks.GetCurrentRank(), c.reads);
    }
}

TEST(RanksProfiles, ChangePrefValueAddsReplacesOrRefusesByType) {
    // The steps of a case run in the order before, change, check. A null line means that no error
    // line may be written.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void(const RanksProfiles&)> change;
        std::function<void()> check;
        const char* line;   // an error line it must write
    };
    // Whole numbers are added and stop at the ends of the int range: -5 plus LLONG_MIN gives
    // INT32_MIN. Floats and doubles are added to a stored float, texts replace the old one, and a
    // bool is refused without creating its key.
    const Case cases[] = {
        {"a whole number is added", [] { Prefs::setInt("XP", 7); },
         [](const RanksProfiles& r) { r.ChangePrefValue("XP", 5); }, [] { EXPECT_EQ(Prefs::getInt("XP"), 12); },
         "Pref Value Added"},
        {"a whole number stops at the top", [] { Prefs::setInt("XP", INT32_MAX); },
         [](const RanksProfiles& r) { r.ChangePrefValue("XP", 1); },
         [] { EXPECT_EQ(Prefs::getInt("XP"), INT32_MAX); }, "Pref Value Added"},
        {"a long long past the range stops at the bottom", [] { Prefs::setInt("XP", -5); },
         [](const RanksProfiles& r) { r.ChangePrefValue("XP", LLONG_MIN); },
         [] { EXPECT_EQ(Prefs::getInt("XP"), INT32_MIN); }, "Pref Value Added"},
        {"a float is added from 0", [] {}, [](const RanksProfiles& r) { r.ChangePrefValue("Ratio", 0.5f); },
         [] { EXPECT_FLOAT_EQ(Prefs::getFloat("Ratio", -1.0f), 0.5f); }, nullptr},
        {"a double is added to the stored float", [] { Prefs::setFloat("Ratio", 1.25f); },
         [](const RanksProfiles& r) { r.ChangePrefValue("Ratio", 0.5); },
         [] { EXPECT_FLOAT_EQ(Prefs::getFloat("Ratio"), 1.75f); }, nullptr},
        {"a text replaces the stored one", [] { Prefs::setString("Name", "old"); },
         [](const RanksProfiles& r) { r.ChangePrefValue("Name", std::string("new")); },
         [] { EXPECT_EQ(Prefs::getString("Name"), "new"); }, nullptr},
        {"a literal text too", [] {}, [](const RanksProfiles& r) { r.ChangePrefValue("Name", "Ann"); },
         [] { EXPECT_EQ(Prefs::getString("Name"), "Ann"); }, nullptr},
        {"a bool writes nothing", [] {}, [](const RanksProfiles& r) { r.ChangePrefValue("Flag", true); },
         [] { EXPECT_FALSE(Prefs::hasKey("Flag")); }, "not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        const RanksProfiles ranks;
        c.before();
        // This unsaved change makes the later check for pending changes meaningful even for the
        // bool, which writes nothing of its own: the count reaches 0 only if the call saves
        // anyway.
        Prefs::setInt("Unrelated", 1);   // pending until something saves
        engine::LogCapture log;
        c.change(ranks);
        c.check();
        EXPECT_EQ(Prefs::pendingChanges(), 0);   // saved in every case
        EXPECT_EQ(Prefs::getInt("Unrelated"), 1);
        if (c.line) {
            // Successful whole-number additions report at error level too, so they expect one
            // error just as the refused bool does.
            EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
            EXPECT_TRUE(log.contains(c.line));
        } else {
            EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        }
    }
}
