/*
 * Drives the XP panel through whole runs in a test world and checks its texts, its timing and what
 * it stores. Breakdown builds the scene and its data; a test adjusts the stored values or links,
 * calls open, which fixes the random draws and activates the panel, and then steps with runUntil
 * to a time after the start. The assets, the preferences and the XP multiplier are shared state
 * reached by name, so a test sets them before open, when the coroutine has not yet read them. The
 * cases cover normal totals, the handover to the rank-up panel, unset links and extreme stored
 * values.
 */
#include "hud/results/GeneralMultiplayerStats.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

using engine::Prefs;
using engine::test::linesWith;

// The frame length runUntil reckons with when it decides whether one more frame would go too far.
constexpr double frame = 1.0 / 60.0;

// Seeds the random source so that its next two draws give these accuracy and weapon rows.
void seedDrawing(int accuracy, int weapon) {
    // Tries seeds in turn until one gives the pair. There are 25 × 40 = 1000 possible pairs, so
    // the search is short, but for a pair outside the ranges it would not end. The two draws must
    // stay in the order FillRows makes them.
    for (uint64_t s = 1;; ++s) {
        engine::Random::seed(s);
        const int a = engine::Random::range(GeneralMultiplayerStats::accuracyMin, GeneralMultiplayerStats::accuracyMax + 1);
        const int w = engine::Random::range(GeneralMultiplayerStats::weaponMin, GeneralMultiplayerStats::weaponMax + 1);
        if (a == accuracy && w == weapon) {
            // The trial draws have moved the source on, so the seed is set again for the panel to
            // draw the same two numbers.
            engine::Random::seed(s);
            return;
        }
    }
}

// Rank table "RanksTest" rewritten: row i named "R<i>" with badge "B<i>" and target `target` + i.
void rankTable(int rows, int target) {
    // Loading by name reaches the table the breakdown already refers to, so a test can call this
    // again after building one and change the targets it sees.
    auto ranks = engine::AssetRef<RanksProfiles>::load("RanksTest");
    ranks->RankXpModels.clear();
    // With a target of 5000, row 2 gets 5002, "B2" and "R2"; the differing targets show which row
    // was read.
    for (int i = 0; i < rows; ++i) ranks->RankXpModels.push_back({target + i, "B" + std::to_string(i), "R" + std::to_string(i)});
}

// The breakdown with every field it writes, inactive until `open`; the match of the table's first
// case: 7 kills, 2 head shots, KillXp 10, MVPXp 25, xpGain 50, a next-rank target of 5000.
struct Breakdown {
    engine::Ref<engine::SceneObject> root, button, reward, rankUpRoot;
    engine::Ref<GeneralMultiplayerStats> stats;
    engine::Ref<RankShiftcontroller> rankUp;
    std::vector<engine::Ref<engine::SceneObject>> rows;

    Breakdown() {
        // Fifty rows, so the highest valid rank index is 49.
        rankTable(50, 5000);
        auto info = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
        info->KillXp = 10;
        info->MVPXp = 25;
        info->RankProfiles = engine::AssetRef<RanksProfiles>::load("RanksTest");
        auto lobby = MultiplayerPlayersLobby::Shared();
        lobby->PlayerKills = 7;
        lobby->PlayerHeadShots = 2;
        auto selection = MenueSelectionStats::Shared();
        selection->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL1");
        selection->selectedLevel->xpGain = 50;

        root = engine::SceneObject::create("Breakdown");
        // Kept inactive while the links are set, so the start does not run before open.
        root->setActive(false);
        stats = root->add<GeneralMultiplayerStats>();
        stats->MenueStatsProfile = selection;
        stats->Lobby = lobby;
        stats->PlayerStatsInfo = info;
        const char* names[] = {"Kills", "HeadShots", "Mvp", "Accuracy", "Weapon", "MatchPlay"};
        // The labels stand in the order of the names above, and rowTexts returns them in that
        // order too.
        engine::Ref<engine::Text>* labels[] = {&stats->KillsTxt, &stats->HeadShotsTxt, &stats->MVP,
                                               &stats->AccuracyTxt, &stats->WeaponExperienceTxt, &stats->MatchPlay};
        for (int i = 0; i < 6; ++i) {
            engine::Ref<engine::SceneObject> row = engine::SceneObject::create(names[i], *root);
            *labels[i] = row->add<engine::Text>();
            rows.push_back(row);
        }
        stats->AllStatsElements = rows;
        stats->CurrentRankTxt = part("RankTxt").add<engine::Text>();
        stats->NextRankTxt = part("NextRankTxt").add<engine::Text>();
        stats->CurrentRankNameTxt = part("RankName").add<engine::Text>();
        stats->CurrentTotalXp = part("TotalXp").add<engine::Text>();
        stats->CurrentRankMainDisplayPng = part("Badge").add<engine::Image>();
        auto& fill = part("Fill").add<engine::Image>();
        // Emptied first, so that any later amount comes from the bar.
        fill.setFillAmount(0.0f);
        stats->XpFillBar = fill;
        button = &part("ContinueButton");
        // Starts hidden, so finding it active shows that the coroutine reached one of its ends.
        button->setActive(false);
        reward = engine::SceneObject::create("RewardPanel");
        reward->setActive(false);
        stats->ContinueButton = button;
        stats->RewardPanel = reward;

        // The rank-up panel beside the breakdown, as on a result screen.
        rankUpRoot = engine::SceneObject::create("RankUpPanel");
        // Inactive like the button: its activation is the sign of a handover.
        rankUpRoot->setActive(false);
        rankUp = rankUpRoot->add<RankShiftcontroller>();
        rankUp->RankProfiles = info->RankProfiles;
        stats->RanksDisplayController = rankUp;
    }

    engine::SceneObject& part(const char* name) { return *engine::SceneObject::create(name, *root); }

    // Seeded so that the random rows draw 40 and 30; the start runs in this frame.
    void open(engine::test::World& world, int accuracy = 40, int weapon = 30) {
        world.frame();   // the world seeds its random source in its first frame
        // Seeded right before the activation, since any draw in between would shift the numbers
        // the panel gets.
        seedDrawing(accuracy, weapon);
        root->setActive(true);
        world.frame();
        // Read after the frame in which the start ran, so time 0 is the moment the first row
        // appeared.
        startedAt = engine::time();
    }
    // The last frame at or before `sinceStart` seconds after the start.
    void runUntil(engine::test::World& world, double sinceStart) {
        while (engine::time() + frame <= startedAt + sinceStart + 1e-4) world.frame();
    }
    std::vector<std::string> rowTexts() const {
        return {stats->KillsTxt->text,  stats->HeadShotsTxt->text,        stats->MVP->text,
                stats->AccuracyTxt->text, stats->WeaponExperienceTxt->text, stats->MatchPlay->text};
    }
    // Counts each row's own active flag, the one the reveal loop sets.
    int activeRows() const {
        int n = 0;
        for (const auto& row : rows) n += row->activeSelf() ? 1 : 0;
        return n;
    }
    double startedAt = 0.0;
};

// The INT_MIN default tells "nothing was stored" apart from a stored 0.
int storedXp() { return Prefs::getInt("XP", INT_MIN); }

}  // namespace

// The rows and the earned total of one match, and what is stored for it.
TEST(GeneralMultiplayerStats, TheRowsAddUpTheMatchXpAndStoreIt) {
    struct Case {
        const char* name;
        bool mvp;
        int rank;           // stored rank index (-1: none)
        float multiplier;
        int target;
        std::vector<std::string> rows;
        int earned;
        int stored;
    };
    // The first case earns 70 + 40 + 30 + 50 = 190, without the 20 shown for head shots. In the
    // second the row shows 25 × 3 = 75 but the total gains 25, giving 215. The third stores 190 ×
    // 1.5 = 285.
    for (const Case& c : {
             Case{"not the most valuable player", false, -1, 1.0f, 5000,
                  {"70 Xp", "20 Xp", "0 Xp", "40 Xp", "30 Xp", "50 Xp"}, 190, 190},
             Case{"the most valuable player at rank index 2", true, 2, 1.0f, 5002,
                  {"70 Xp", "20 Xp", "75 Xp", "40 Xp", "30 Xp", "50 Xp"}, 215, 215},
             Case{"an XP multiplier of 1.5 stores the truncated product", false, -1, 1.5f, 5000,
                  {"70 Xp", "20 Xp", "0 Xp", "40 Xp", "30 Xp", "50 Xp"}, 190, 285},
         }) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Breakdown b;
        if (c.rank >= 0) Prefs::setInt("PLAYER_RANK", c.rank);
        // Called before open, because the rows are worked out once, in the starting frame.
        if (c.mvp) b.stats->PlayerIsMVP();
        GameUtils::PlayerXpMultiplier = c.multiplier;
        engine::LogCapture log;
        b.open(world);
        EXPECT_EQ(b.rowTexts(), c.rows);
        EXPECT_EQ(b.stats->earnedXp, c.earned);
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "TOtal XP : " + std::to_string(c.earned)), 1);
        // Past the whole sequence: 1.8 s of rows and 3 s of bar end shortly before 5 s.
        b.runUntil(world, 6.0);
        EXPECT_EQ(storedXp(), c.stored);
        // The bar runs on the earned total, whatever is stored.
        EXPECT_EQ(b.stats->CurrentTotalXp->text, std::to_string(c.earned) + "/" + std::to_string(c.target));
        EXPECT_TRUE(b.button->activeSelf());
        // The multiplier is global, so it is put back for the cases and tests that follow.
        GameUtils::PlayerXpMultiplier = 1.0f;
    }
}

TEST(GeneralMultiplayerStats, TheHeaderShowsTheStoredRankAndXp) {
    engine::test::World world;
    Breakdown b;
    Prefs::setInt("PLAYER_RANK", 3);
    Prefs::setInt("XP", 1234);
    // The header is written before the coroutine's first wait, so the opening frame is enough to
    // read it.
    b.open(world);
    EXPECT_EQ(b.stats->CurrentRankMainDisplayPng->sprite, "B3");
    EXPECT_EQ(b.stats->CurrentRankNameTxt->text, "R3");
    EXPECT_EQ(b.stats->CurrentTotalXp->text, "1234/5003");
    EXPECT_EQ(b.stats->CurrentRankTxt->text, "4");
    EXPECT_EQ(b.stats->NextRankTxt->text, "5");
}

// Rows appear one every 0.3 s of game time; the XP is stored a frame after the last, when the
// bar starts, about 1.8 s after the start; the continue button follows the bar's 3 s.
TEST(GeneralMultiplayerStats, RowsRevealOnScaledTimeThenTheBarRunsThreeSeconds) {
    engine::test::World world;
    Breakdown b;
    b.open(world);
    // The first row comes at once; the 0.3 s wait follows it.
    EXPECT_EQ(b.activeRows(), 1);
    b.runUntil(world, 0.29);
    EXPECT_EQ(b.activeRows(), 1);
    b.runUntil(world, 0.31);
    EXPECT_EQ(b.activeRows(), 2);
    // The sixth row follows five waits of 0.3 s, with one frame allowed for rounding.
    b.runUntil(world, 1.5 + frame);
    EXPECT_EQ(b.activeRows(), 6);
    b.runUntil(world, 1.8);
    // The wait after the sixth row and one further frame still lie before the store.
    EXPECT_EQ(storedXp(), INT_MIN);
    b.runUntil(world, 1.8 + 2 * frame);
    EXPECT_EQ(storedXp(), 190);
    // Later times are measured from here, so the frames lost in the reveal do not blur the checks
    // on the 3 s.
    const double barStart = engine::time();
    b.runUntil(world, barStart - b.startedAt + 1.5);
    // Halfway through, half of the 190 has been added to a start of 0.
    EXPECT_NEAR(b.stats->XpFillBar->fillAmount(), 95.0f / 5000.0f, 0.002f);
    b.runUntil(world, barStart - b.startedAt + 2.95);
    EXPECT_FALSE(b.button->activeSelf());
    b.runUntil(world, barStart - b.startedAt + 3.05);
    EXPECT_TRUE(b.button->activeSelf());
    EXPECT_FLOAT_EQ(b.stats->XpFillBar->fillAmount(), 190.0f / 5000.0f);
    // 190 stays below the target of 5000, so the panel stays open and no rank-up panel appears.
    EXPECT_FALSE(b.rankUpRoot->activeSelf());
    EXPECT_TRUE(b.root->activeSelf());

    b.stats->CloseAndSHowRewardPanel();
    EXPECT_TRUE(b.reward->activeSelf());
    EXPECT_FALSE(b.root->activeSelf());
}

// 900 stored, 190 earned, the next rank at 1000: the bar stops there, holds "1000/1000" for 1 s
// and hands the reached part and the remainder to the rank-up panel, which takes over.
TEST(GeneralMultiplayerStats, CrossingTheTargetHandsOverToTheRankUpPanel) {
    engine::test::World world;
    Breakdown b;
    // Rewrites the table the breakdown already uses, lowering the first target from 5000 to 1000.
    rankTable(50, 1000);
    Prefs::setInt("XP", 900);
    engine::LogCapture log;
    b.open(world);
    double reachedAt = 0.0;
    // Looks at the label after each frame to find when the target is reached, about 100/190 of the
    // way through the bar. The limit of 6 s ends the loop if that does not happen, and the
    // assertion below then fails.
    while (engine::time() < b.startedAt + 6.0 && reachedAt == 0.0) {
        world.frame();
        if (b.stats->CurrentTotalXp->text == "1000/1000") reachedAt = engine::time();
    }
    ASSERT_GT(reachedAt, 0.0);
    EXPECT_FLOAT_EQ(b.stats->XpFillBar->fillAmount(), 1.0f);
    // The full gain is already stored although the bar stops at 1000, because the store comes
    // before the bar.
    EXPECT_EQ(storedXp(), 1090);
    // This check and the one at 1.05 s enclose the 1 s hold before the handover.
    b.runUntil(world, reachedAt - b.startedAt + 0.95);
    EXPECT_EQ(b.stats->CurrentTotalXp->text, "1000/1000");
    EXPECT_FALSE(b.rankUpRoot->activeSelf());
    b.runUntil(world, reachedAt - b.startedAt + 1.05);
    EXPECT_TRUE(b.rankUpRoot->activeSelf());
    EXPECT_FALSE(b.root->activeSelf());
    EXPECT_FALSE(b.button->activeSelf());
    EXPECT_GE(b.rankUp->previousRankXpGained, 1000.0f);
    // The bar moves about 190 / 180 = 1.06 XP in a frame, so the overshoot handed over stays
    // small.
    EXPECT_LT(b.rankUp->previousRankXpGained, 1003.0f);
    // However far the last frame went, the two parts must add up to 900 + 190.
    EXPECT_FLOAT_EQ(b.rankUp->previousRankXpGained + b.rankUp->previousRankXpBalance, 1090.0f);
    EXPECT_EQ(linesWith(log, engine::LogLevel::Error, "Previous Ranks Xp value : "), 1);
    EXPECT_EQ(Prefs::getInt("PLAYER_RANK"), 1);   // the rank-up panel's own step
}

TEST(GeneralMultiplayerStats, TheRandomRowsReachBothEndsOfTheirRanges) {
    engine::test::World world;
    // A fixed seed makes the 200 draws of each row the same on every run.
    engine::Random::seed(1);
    std::vector<engine::Ref<GeneralMultiplayerStats>> panels;
    auto info = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    for (int i = 0; i < 200; ++i) {
        auto panel = world.spawn<GeneralMultiplayerStats>("Breakdown");
        // Without the statistics asset PopulateStats would return before drawing. The other links
        // stay unset: the rows then read 0 for the match counts, but accuracy and weapon are still
        // drawn.
        panel->PlayerStatsInfo = info;
        panels.push_back(panel);
    }
    // One frame runs the start of all the panels, and the draws happen before their first wait.
    world.frame();
    int accuracyLow = INT_MAX, accuracyHigh = INT_MIN, weaponLow = INT_MAX, weaponHigh = INT_MIN;
    for (const auto& panel : panels) {
        accuracyLow = std::min(accuracyLow, panel->accuracyXp);
        accuracyHigh = std::max(accuracyHigh, panel->accuracyXp);
        weaponLow = std::min(weaponLow, panel->weaponXp);
        weaponHigh = std::max(weaponHigh, panel->weaponXp);
    }
    // Checks the ends exactly: dropping the + 1 in the draw would leave 63 and 68 as the highest
    // values.
    EXPECT_EQ(accuracyLow, 40);
    EXPECT_EQ(accuracyHigh, 64);
    EXPECT_EQ(weaponLow, 30);
    EXPECT_EQ(weaponHigh, 69);
}

// What an unset link or a broken table costs: an error line and a way on, never a stuck screen.
TEST(GeneralMultiplayerStats, MissingLinksEndInTheContinueButton) {
    struct Case {
        const char* name;
        void (*breakIt)(Breakdown&);
        const char* line;
        bool xpStored;
    };
    // The first two cases stop before anything is worked out, so nothing is stored. The last two
    // fail only once the bar is running, after the 190 has been stored.
    for (const Case& c : {
             Case{"no player statistics", [](Breakdown& b) { b.stats->PlayerStatsInfo = {}; },
                  "PlayerStatsInfo is not set", false},
             Case{"no rank table", [](Breakdown& b) { b.stats->PlayerStatsInfo->RankProfiles = {}; },
                  "no rank table", false},
             Case{"no rank-up panel when the target is reached",
                  [](Breakdown& b) {
                      // A target of 100 lies below the 190 earned, so the bar reaches it and the
                      // missing panel matters.
                      rankTable(50, 100);
                      b.stats->RanksDisplayController = {};
                  },
                  "RanksDisplayController is not set", true},
             Case{"a next-rank target of 0", [](Breakdown&) { rankTable(50, 0); }, "target is 0", true},
         }) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Breakdown b;
        // Applied before open, because the coroutine reads some of the links as soon as it starts.
        c.breakIt(b);
        engine::LogCapture log;
        b.open(world);
        b.runUntil(world, 6.0);
        // Exactly one line: a message repeated in each frame of the bar would fail here.
        EXPECT_EQ(linesWith(log, engine::LogLevel::Error, c.line), 1);
        EXPECT_TRUE(b.button->activeSelf());
        EXPECT_TRUE(b.root->activeSelf());
        EXPECT_FALSE(b.rankUpRoot->activeSelf());
        EXPECT_EQ(storedXp(), c.xpStored ? 190 : INT_MIN);
        EXPECT_EQ(Prefs::getInt("PLAYER_RANK", INT_MIN), INT_MIN);   // never raised
        // Only this case sets the bar to full without reaching a target; dividing by 0 is avoided
        // by that early exit.
        if (std::string(c.name).find("target of 0") != std::string::npos) {
            EXPECT_FLOAT_EQ(b.stats->XpFillBar->fillAmount(), 1.0f);
        }
    }
}

// Stored XP near the top of the range: the sum and the bar are not wrapped, the store stops at the
// range's end, and the rank-up still opens.
TEST(GeneralMultiplayerStats, XpNearTheTopOfTheRangeDoesNotWrap) {
    engine::test::World world;
    Breakdown b;
    rankTable(50, 1000);
    // Adding 1000 gives 2147484000, which is 353 above INT_MAX, so the store must stop at the
    // limit while the bar's double still holds the full sum.
    Prefs::setInt("XP", 2147483000);
    b.stats->Lobby->PlayerKills = 87;   // E = 870 + 40 + 30 + 60 (head shots are shown only)
    b.stats->MenueStatsProfile->selectedLevel->xpGain = 60;
    b.open(world);
    EXPECT_EQ(b.stats->earnedXp, 1000);
    // The start already lies far above the target of 1000, so the first bar frame reaches it; 1.8
    // s of rows and the 1 s hold end before 3 s.
    b.runUntil(world, 4.0);
    EXPECT_EQ(storedXp(), INT_MAX);
    EXPECT_TRUE(b.rankUpRoot->activeSelf());
    // A float this large moves in steps of 128 or more, so the comparison allows 200 either way.
    EXPECT_NEAR(b.rankUp->previousRankXpGained, 2147483000.0f, 200.0f);
    EXPECT_NEAR(b.rankUp->previousRankXpGained + b.rankUp->previousRankXpBalance, 2147484000.0f, 200.0f);
}

// Stored values that are not what the code wrote: XP as text reads 0, ranks outside the table
// read within it.
TEST(GeneralMultiplayerStats, BadStoredValuesReadWithinBounds) {
    struct Case {
        const char* name;
        void (*store)();
        const char* totalXp;
        const char* rank;
        const char* nextRank;
        const char* rankName;
        const char* mvpRow;
    };
    // A rank of -4 reads as index 0 and 73 as index 49, the last of 50 rows. That last row gives
    // the target 5000 + 49, the name "R49" and an MVP row of 25 × 50 = 1250.
    for (const Case& c : {
             Case{"XP stored as text", [] { Prefs::setString("XP", "lots"); }, "0/5000", "1", "2", "R0", "25 Xp"},
             Case{"a negative rank", [] { Prefs::setInt("PLAYER_RANK", -4); }, "0/5000", "1", "2", "R0", "25 Xp"},
             Case{"a rank past the table", [] { Prefs::setInt("PLAYER_RANK", 73); }, "0/5049", "50", "51", "R49",
                  "1250 Xp"},
         }) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Breakdown b;
        // Stored after the world and the breakdown are built but before open, when the header
        // reads the values.
        c.store();
        b.stats->PlayerIsMVP();
        b.open(world);
        EXPECT_EQ(b.stats->CurrentTotalXp->text, c.totalXp);
        EXPECT_EQ(b.stats->CurrentRankTxt->text, c.rank);
        EXPECT_EQ(b.stats->NextRankTxt->text, c.nextRank);
        EXPECT_EQ(b.stats->CurrentRankNameTxt->text, c.rankName);
        EXPECT_EQ(b.stats->MVP->text, c.mvpRow);
        // The 215 XP earned here reaches neither 5000 nor 5049, so each case ends with the
        // continue button.
        b.runUntil(world, 6.0);
        EXPECT_TRUE(b.button->activeSelf());
    }
}
