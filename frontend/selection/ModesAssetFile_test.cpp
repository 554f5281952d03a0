/*
 * Covers the mode keys, the step from one episode to the next and the progress figures drawn from
 * level marks. The chain tests use the shipped episode asset, whereas the ratio tests fill a mode
 * in memory with shipped levels. Since marks belong to a level's key and not to its place in a
 * list, one mark can count for several entries.
 */
#include "frontend/selection/LevelDataFile.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

using Enums::ModesTypes;

TEST(ModesAssetFile, ModeKeysHaveNoSuffixForTheUnlock) {
    ModesAssetFile mode;
    mode.modeType = ModesTypes::CampaignMode;
    // CampaignMode is 0, so 0 + 1 names SniperMode, which is why that name heads the key of a
    // campaign mode.
    mode.ModeNo = 1;
    mode.ModeUID = "Ep1";
    EXPECT_EQ(mode.UnlockKey(), "SniperModeEp1");
    EXPECT_EQ(mode.PlayedKey(), "SniperModeEp1HasPlayed");
    engine::test::World world;
    EXPECT_FALSE(mode.IsUnlocked());
    mode.UnlockMode();
    EXPECT_EQ(engine::Prefs::getInt("SniperModeEp1"), 1);
    EXPECT_TRUE(mode.IsUnlocked());
    mode.isFree = true;
    // A stored 2 does not unlock by itself, so the yes below can come only from isFree.
    engine::Prefs::setInt("SniperModeEp1", 2);
    EXPECT_TRUE(mode.IsUnlocked());
}

// The shipped episode: EpisodeOneMode holds CampaignL1 to CampaignL3 and leads to EpisodeTwoMode.
TEST(ModesAssetFile, WinningTheLastLevelCompletesTheModeAndUnlocksTheNext) {
    engine::test::World world;
    auto episode = engine::AssetRef<ModesAssetFile>::load("EpisodeOneMode");
    ASSERT_TRUE(episode);
    ASSERT_TRUE(episode->nextMode);
    // Taken once here, so that each step below checks the same key in the store.
    const std::string nextKey = episode->nextMode->UnlockKey();

    for (const char* earlier : {"CampaignL1", "CampaignL2"}) {
        SCOPED_TRACE(earlier);
        episode->UpdatePlayedLevelsStatus(engine::AssetRef<LevelDataFile>::load(earlier));
        // Tests for the key's absence and not for a value, so that even a stray write of 0 would
        // fail.
        EXPECT_FALSE(engine::Prefs::hasKey(episode->PlayedKey()));
        EXPECT_FALSE(engine::Prefs::hasKey(nextKey));
    }

    episode->UpdatePlayedLevelsStatus(engine::AssetRef<LevelDataFile>::load("CoverL1"));  // another mode's level
    EXPECT_FALSE(engine::Prefs::hasKey(episode->PlayedKey()));

    episode->UpdatePlayedLevelsStatus(engine::AssetRef<LevelDataFile>::load("CampaignL3"));
    EXPECT_TRUE(episode->HasAlreadyPlayed());
    EXPECT_EQ(engine::Prefs::getInt(nextKey), 1);
}

TEST(ModesAssetFile, WithoutNextModeTheLastLevelMarksOnlyPlayed) {
    engine::test::World world;
    auto episode = engine::AssetRef<ModesAssetFile>::load("EpisodeOneMode");
    ASSERT_TRUE(episode);
    // Read before the link is cut, because the key cannot be reached through the episode
    // afterwards.
    const std::string nextKey = episode->nextMode->UnlockKey();
    episode->nextMode = {};
    episode->UpdatePlayedLevelsStatus(episode->totalLevels.back());
    EXPECT_TRUE(episode->HasAlreadyPlayed());
    EXPECT_FALSE(engine::Prefs::hasKey(nextKey));
}

namespace {
// A mode of `count` levels (levels of one mode differ by number) with the first `played` played.
ModesAssetFile modeWithLevels(engine::test::World&, int count, int played) {
    ModesAssetFile mode;
    // Entries alternate between the two assets: a count of 3 gives CampaignL1, CampaignL2,
    // CampaignL1.
    for (int i = 0; i < count; ++i) {
        auto l = engine::AssetRef<LevelDataFile>::load(i % 2 ? "CampaignL2" : "CampaignL1");
        mode.totalLevels.push_back(l);
    }
    // Shared assets: mark the stored state of the distinct ones only.
    for (int i = 0; i < played && i < count; ++i) mode.totalLevels[static_cast<size_t>(i)]->SetLevelHasPlayed();
    return mode;
}
}  // namespace

TEST(ModesAssetFile, PlayedRatioIsTruncatedAndZeroWithoutLevels) {
    // The marks are calls to SetLevelHasPlayed, not played entries. With 3 entries and 1 mark,
    // CampaignL1 is played and fills entries 0 and 2, so 2 * 100 / 3 = 66.
    struct Case {
        int count, playedMarks;
        int ratio;
    };
    // Odd entries are CampaignL2, even ones CampaignL1: marking one plays every copy of it.
    const Case cases[] = {{3, 1, 66}, {8, 0, 0}, {0, 0, 0}, {2, 2, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new world for each case keeps the marks of one from counting in the next.
        engine::test::World world;
        const ModesAssetFile mode = modeWithLevels(world, c.count, c.playedMarks);
        EXPECT_EQ(mode.TotalLevelPlayedRatio(), c.ratio);
    }
}

TEST(ModesAssetFile, PlayedRatioCountsThreeOfEightAsThirtySeven) {
    engine::test::World world;
    ModesAssetFile mode;
    for (int i = 0; i < 8; ++i) {
        // Eight distinct in-memory levels through one asset each would need eight files; the
        // ratio only asks each entry, so three played entries of one asset and five of another do.
        mode.totalLevels.push_back(engine::AssetRef<LevelDataFile>::load(i < 3 ? "CampaignL1" : "CampaignL3"));
    }
    // One mark plays entries 0 to 2, which share CampaignL1, and 3 * 100 / 8 = 37.5 is cut to 37.
    mode.totalLevels[0]->SetLevelHasPlayed();
    EXPECT_EQ(mode.TotalLevelPlayedRatio(), 37);
}

TEST(ModesAssetFile, InProgressNeedsAPlayedLevelAndNoCompletedChain) {
    struct Case {
        const char* name;
        bool modePlayed, hasNext, levelPlayed, emptyList;
        bool inProgress;
    };
    // The third and fourth cases differ only in the next mode: a finished mode leaves the
    // in-progress state when there is one to move on to.
    const Case cases[] = {
        {"one level played", false, true, true, false, true},
        {"nothing played", false, true, false, false, false},
        {"played through with a next mode", true, true, true, false, false},
        {"played through without a next mode", true, false, true, false, true},
        {"no levels", false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto mode = engine::AssetRef<ModesAssetFile>::load("EpisodeOneMode");
        ASSERT_TRUE(mode);
        if (!c.hasNext) mode->nextMode = {};
        // The list is emptied before front() is called below; that is sound because the case with
        // an empty list has levelPlayed false.
        if (c.emptyList) mode->totalLevels.clear();
        if (c.modePlayed) mode->SetModeHasPlayed();
        if (c.levelPlayed) mode->totalLevels.front()->SetLevelHasPlayed();
        // Capture starts after the setup, so the first line recorded belongs to IsInProgress.
        engine::LogCapture log;
        EXPECT_EQ(mode->IsInProgress(), c.inProgress);
        ASSERT_FALSE(log.lines().empty());
        // Just the first line is compared, because asking the levels for their played state logs
        // more lines after it.
        EXPECT_EQ(log.lines().front().text, std::string("isinprogress") + (c.modePlayed ? "True" : "False"));
    }
}
