/*
 * Drives the tracker against stored preferences and a captured log, with a new world for each
 * case. Tables pair an input with the counter expected afterwards, covering the key of each
 * operation, saturation, metre conversion and a counter stored as text. No achievement manager is
 * created, so only storing, saving and logging are exercised.
 */
#include "frontend/achievements/AchievementTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "frontend/achievements/AchievementPopup.h"

namespace {
using engine::Prefs;
}  // namespace

// The keys are spelled out rather than taken from the constants, so changing a stored key, which
// would orphan saved progress, fails here.
TEST(AchievementTracker, EveryTrackOperationAddsToItsOwnKey) {
    struct Case {
        const char* key;
        std::function<void()> track;
        int added;
    };
    // Operations with a count get 3 and those without one add 1, so a fixed step used in place of
    // the count would show.
    const Case cases[] = {
        {"kill_zombie", [] { AchievementTracker::TrackZombieKill(3); }, 3},
        {"headshot_zombie", [] { AchievementTracker::TrackZombieHeadShotKill(3); }, 3},
        {"kill_enemy", [] { AchievementTracker::TrackEenemyKill(3); }, 3},
        {"headshot_enemy", [] { AchievementTracker::TrackEnemyHeadshot(3); }, 3},
        {"zombieboss_defeated", [] { AchievementTracker::TrackZombieBossKill(3); }, 3},
        {"tdm_Kills", [] { AchievementTracker::TrackTDMKill(3); }, 3},
        {"ffa_Kills", [] { AchievementTracker::TrackFFAKill(3); }, 3},
        {"br_Kills", [] { AchievementTracker::TrackBRKill(3); }, 3},
        {"br_wins", [] { AchievementTracker::TrackBRWINS(3); }, 3},
        {"tdm_wins", [] { AchievementTracker::TrackTDMWins(3); }, 3},
        {"mission_Completed", [] { AchievementTracker::TrackMissionComplete(); }, 1},
        {"car_Distance", [] { AchievementTracker::TrackCarMeters(3.0f); }, 3},
        {"guns_Unlocked", [] { AchievementTracker::TrackGunsUnlocked(3); }, 3},
        {"skins_unlocked", [] { AchievementTracker::TrckSkinsUncloked(3); }, 3},
        {"PLAYER_RANK", [] { AchievementTracker::TrackPlayerRank(3); }, 3},
        {"ACH_EPISODES", [] { AchievementTracker::TrackEpisodeComplete(); }, 1},
        {"ACH_VICTORIES", [] { AchievementTracker::TrackVictory(); }, 1},
        {"ACH_MVP", [] { AchievementTracker::TrackMVP(); }, 1},
        {"ACH_STREAKS", [] { AchievementTracker::TrackStreak(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine::test::World world;
        // Starting at 10 tells adding from overwriting: 10 + 3 must give 13, not 3.
        Prefs::setInt(c.key, 10);
        engine::LogCapture log;
        c.track();
        EXPECT_EQ(Prefs::getInt(c.key), 10 + c.added);
        EXPECT_EQ(AchievementTracker::GetProgress(c.key), 10 + c.added);
        // Nothing may be left pending, which shows that the addition was saved at once.
        EXPECT_EQ(Prefs::pendingChanges(), 0);
        EXPECT_TRUE(log.contains(std::string(c.key) + "TrackedCurrent Count == " + std::to_string(10 + c.added)));
    }
}

// The key must stay absent, not merely zero, and nothing may be logged.
TEST(AchievementTracker, GrenadeKillsAreNotCounted) {
    engine::test::World world;
    engine::LogCapture log;
    AchievementTracker::TrackGrenadeKill(4);
    EXPECT_FALSE(Prefs::hasKey(AchievementTracker::GRENADE_KILLS));
    EXPECT_TRUE(log.lines().empty());
}

TEST(AchievementTracker, IncrementStoresSavesAndStopsAtTheRangeEnds) {
    struct Case { const char* name; int stored; bool hasStored; int amount; int expect; };
    // The last two rows would overflow in plain 32-bit addition: INT32_MAX - 1 plus 5 stops at
    // INT32_MAX, and INT32_MIN + 1 minus 5 stops at INT32_MIN.
    for (const Case& c : {Case{"fresh install", 0, false, 1, 1}, Case{"lowered", 5, true, -7, -2},
                          Case{"past the top", INT32_MAX - 1, true, 5, INT32_MAX},
                          Case{"past the bottom", INT32_MIN + 1, true, -5, INT32_MIN}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        if (c.hasStored) Prefs::setInt("kill_zombie", c.stored);
        AchievementTracker::Increment("kill_zombie", c.amount);
        EXPECT_EQ(Prefs::getInt("kill_zombie"), c.expect);
        EXPECT_EQ(Prefs::pendingChanges(), 0);
    }
}

// Covers both stages of a metre count: conversion into tempCount, then the saturating addition.
// For example -3.7 becomes -3, so 10 falls to 7, while 3.0e9 becomes INT32_MAX and stays there
// when added to 5.
TEST(AchievementTracker, CarMetresAreTruncatedAndNeverUndefined) {
    struct Case { const char* name; float metres; int stored; bool adds; int tempCount; int expect; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"towards zero", 12.9f, 0, true, 12, 12},
        {"negative towards zero", -3.7f, 10, true, -3, 7},
        {"past the range adds its end", 3.0e9f, 5, true, INT32_MAX, INT32_MAX},
        {"far below the range", -1.0e20f, 0, true, INT32_MIN, INT32_MIN},
        {"not a number", std::nanf(""), 5, false, 0, 5},
        {"infinite", inf, 5, false, 0, 5},
        {"minus infinite", -inf, 5, false, 0, 5},
    };
    // The rejected rows expect tempCount to be 0 although the row before them leaves INT32_MIN, so
    // they depend on the engine reset between worlds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        Prefs::setInt("car_Distance", c.stored);
        engine::LogCapture log;
        AchievementTracker::TrackCarMeters(c.metres);
        EXPECT_EQ(Prefs::getInt("car_Distance"), c.expect);
        EXPECT_EQ(AchievementTracker::tempCount, c.tempCount);
        // The metres line is logged only for an accepted count; a rejected one logs a single error
        // in its place.
        EXPECT_EQ(log.contains("total Meters Driven==" + std::to_string(c.tempCount)), c.adds);
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.adds ? 0 : 1);
    }
}

TEST(AchievementTracker, WithoutAManagerNoStarIsAnnounced) {
    engine::test::World world;
    // A live pop-up is present, so an empty queue is due to the absent manager and not to a lack
    // of somewhere to queue.
    auto popup = world.spawn<AchievementPopup>("Popup");
    Prefs::setInt("kill_zombie", 24);
    engine::LogCapture log;
    AchievementTracker::TrackZombieKill(300);
    EXPECT_EQ(Prefs::getInt("kill_zombie"), 324);
    EXPECT_TRUE(popup->popupQueue.empty());
    EXPECT_FALSE(log.contains("[Achievement]"));
}

// A text value counts as 0, so adding 1 gives 1 and turns the entry into a number.
TEST(AchievementTracker, ACounterStoredAsTextReadsZeroAndIsReplaced) {
    engine::test::World world;
    Prefs::setString("kill_enemy", "many");
    EXPECT_EQ(AchievementTracker::GetProgress("kill_enemy"), 0);
    AchievementTracker::TrackEenemyKill(1);
    // The fallback of -1 tells a stored number from a missing or unreadable one.
    EXPECT_EQ(Prefs::getInt("kill_enemy", -1), 1);
}
