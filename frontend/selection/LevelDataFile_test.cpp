/*
 * Pins the exact text of the level keys and how stored integers turn into unlock and played
 * answers. Saved progress is found by these strings, so a failing key case means that existing
 * players would lose their marks. Tests that touch the store create a World first, while the pure
 * key tests need none.
 */
#include "frontend/selection/LevelDataFile.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

using Enums::ModesTypes;

namespace {
// Sets just the three fields that make up a key; everything else keeps its default, so isFree and
// isTesting are off.
LevelDataFile level(ModesTypes type, int number, const char* uid) {
    LevelDataFile l;
    l.modeType = type;
    l.levelNo = number;
    l.UID = uid;
    return l;
}
}  // namespace

TEST(LevelDataFile, KeysAreTheModeNameOfTheSumThenTheIdentifier) {
    struct Case {
        ModesTypes type;
        int number;
        const char* uid;
        const char* unlock;
        const char* played;
    };
    // The enum value and the number are added before naming: Episode1 is 4, so 4 + 2 = 6 gives
    // Episode3, while ZombieMode is 7, so 7 + 5 = 12 has no name and is written as digits.
    const Case cases[] = {
        {ModesTypes::Episode1, 2, "ControllerSceneMiddleEast_MiddleEast",
         "Episode3ControllerSceneMiddleEast_MiddleEastLevel", "Episode3ControllerSceneMiddleEast_MiddleEastHasPlayed"},
        {ModesTypes::ZombieMode, 5, "ZombieSurvival_ZombieTown", "12ZombieSurvival_ZombieTownLevel",
         "12ZombieSurvival_ZombieTownHasPlayed"},
        {ModesTypes::ZombieMode, 3, "Z", "10ZLevel", "10ZHasPlayed"},
        {ModesTypes::ZombieMode, 1, "Z", "Episode4ZLevel", "Episode4ZHasPlayed"},  // 8: the last named value
        {ModesTypes::CampaignMode, -1, "N", "-1NLevel", "-1NHasPlayed"},
        {ModesTypes::CampaignMode, 0, " ", "CampaignMode Level", "CampaignMode HasPlayed"},  // default UID's blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlock);
        const LevelDataFile l = level(c.type, c.number, c.uid);
        EXPECT_EQ(l.UnlockKey(), c.unlock);
        EXPECT_EQ(l.PlayedKey(), c.played);
    }
    EXPECT_EQ(LevelDataFile().UID, " ");
}

TEST(LevelDataFile, ExtremeNumbersWriteTheirDigitsWithoutOverflow) {
    // Episode4 is 8, and 8 + 2147483647 would overflow a 32-bit int.
    EXPECT_EQ(ProgressKeyPrefix(ModesTypes::Episode4, 2147483647), "2147483655");
}

TEST(LevelDataFile, UnlockAndPlayedStateComeFromTheStore) {
    struct Case {
        const char* name;
        bool isFree, isTesting;
        int storedUnlock;  // 0: absent
        bool unlocked;
    };
    // The value 2 proves that the check is for exactly 1 and not for any non-zero number.
    const Case cases[] = {
        {"free whatever is stored", true, false, 2, true},
        {"testing whatever is stored", false, true, 0, true},
        {"stored 1", false, false, 1, true},
        {"stored 2 is locked", false, false, 2, false},
        {"absent is locked", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        LevelDataFile l = level(ModesTypes::Episode1, 1, "U");
        l.isFree = c.isFree;
        l.isTesting = c.isTesting;
        // A 0 in the table leaves the key unwritten, which tests the store's answer for an absent
        // key.
        if (c.storedUnlock) engine::Prefs::setInt(l.UnlockKey(), c.storedUnlock);
        EXPECT_EQ(l.IsUnlocked(), c.unlocked);
        // The played state never follows the free or testing switches.
        EXPECT_FALSE(l.HasAlreadyPlayed());
        l.SetLevelHasPlayed();
        EXPECT_TRUE(l.HasAlreadyPlayed());
    }
}

TEST(LevelDataFile, TwoAssetsWithEqualSumsAndIdentifiersShareTheirKeys) {
    engine::test::World world;
    // Both sums are 6 and the identifiers match, so marks made through one record are read through
    // the other. Levels that need separate progress must differ in sum or UID.
    const LevelDataFile a = level(ModesTypes::Episode1, 2, "Same");   // 4 + 2
    const LevelDataFile b = level(ModesTypes::SniperMode, 5, "Same");  // 1 + 5
    a.UnlockLevel();
    a.SetLevelHasPlayed();
    EXPECT_TRUE(b.IsUnlocked());
    EXPECT_TRUE(b.HasAlreadyPlayed());
}

TEST(LevelDataFile, HasAlreadyPlayedLogsKeyStateAndNumberFirst) {
    engine::test::World world;
    const LevelDataFile l = level(ModesTypes::Episode1, 2, "U");
    // A stored 7 shows that the log carries the raw number even though the answer is no.
    engine::Prefs::setInt(l.PlayedKey(), 7);
    engine::LogCapture log;
    EXPECT_FALSE(l.HasAlreadyPlayed());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Episode3U7");
    EXPECT_EQ(lines[1].text, "Level Number== 2");
}
