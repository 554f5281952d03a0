/*
 * Checks the path from a level number to the tier an enemy reads: the lookup in the table, the
 * scaler's cache and flag, and the loading of table assets. Most tests spawn a scaler, set
 * currentLevel and call GetCurrentTier, which refreshes at once, so they need not run the world's
 * clock. The asset tests at the end move the content root to the test data and restore it
 * afterwards. A missing, empty or rejected table must lead to the same neutral numbers.
 */
#include "enemies/DifficultyScaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"

namespace {
// The scaler's delayed refresh has not run when this returns, so cachedLevel is still -1.
engine::Ref<DifficultyScaler> scalerWithDefaults(engine::test::World& world) {
    auto scaler = world.spawn<DifficultyScaler>("Difficulty");
    scaler->config = engine::AssetRef<DifficultyConfig>::load("Default");
    return scaler;
}
}  // namespace

TEST(DifficultyScaler, LevelsReadTheirTierAndTheLastOutsideEveryRange) {
    struct Case {
        int level;
        int tierMin;
        int levelAfter;
    };
    // Level 0 is turned into 1 and stays so. The levels 100 and -3 match no range, so they read
    // the last tier, which starts at 26, and keep their own value.
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {5, 1, 5}, {6, 6, 6}, {25, 21, 25}, {26, 26, 26}, {100, 26, 100}, {-3, 26, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::test::World world;
        auto scaler = scalerWithDefaults(world);
        scaler->currentLevel = c.level;
        EXPECT_EQ(scaler->GetCurrentTier().minLevel, c.tierMin);
        EXPECT_EQ(scaler->currentLevel, c.levelAfter);
    }
}

// The numbers exist twice, in the asset and in DefaultTiers. This fails when one is changed
// without the other.
TEST(DifficultyScaler, ShippedConfigHoldsTheSixStandardTiers) {
    engine::test::World world;
    auto shipped = engine::AssetRef<DifficultyConfig>::load("Default");
    ASSERT_TRUE(shipped);
    const std::vector<DifficultyTier> standard = DifficultyConfig::DefaultTiers();
    // Also guards the indexing below, up to tiers[5].
    ASSERT_EQ(shipped->tiers.size(), 6u);
    for (size_t i = 0; i < standard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shipped->tiers[i].minLevel, standard[i].minLevel);
        EXPECT_EQ(shipped->tiers[i].maxLevel, standard[i].maxLevel);
        EXPECT_FLOAT_EQ(shipped->tiers[i].healthMultiplier, standard[i].healthMultiplier);
        EXPECT_FLOAT_EQ(shipped->tiers[i].fireRateMultiplier, standard[i].fireRateMultiplier);
        EXPECT_EQ(shipped->tiers[i].npcCountBonus, standard[i].npcCountBonus);
        EXPECT_EQ(shipped->tiers[i].burstBonus, standard[i].burstBonus);
    }
    EXPECT_FLOAT_EQ(shipped->tiers[5].healthMultiplier, 3.0f);
    EXPECT_FLOAT_EQ(shipped->tiers[5].damageMultiplier, 2.0f);
}

TEST(DifficultyScaler, ALevelChangeClearsTheScalingFlagOnce) {
    engine::test::World world;
    auto scaler = scalerWithDefaults(world);
    scaler->currentLevel = 5;
    scaler->GetCurrentTier();
    // The read before this cleared the flag, because cachedLevel went from -1 to 5. Setting it
    // again makes the step from 5 to 6 the only possible cause of the false below.
    scaler->canScaleDiff = true;
    scaler->currentLevel = 6;
    EXPECT_EQ(scaler->GetCurrentTier().minLevel, 6);
    EXPECT_FALSE(scaler->canScaleDiff);
    // The level is still 6 and already cached, so this read must leave the flag alone.
    scaler->canScaleDiff = true;
    scaler->GetCurrentTier();
    EXPECT_TRUE(scaler->canScaleDiff);
}

TEST(DifficultyScaler, OverlappingTiersLetTheEarlierWin) {
    DifficultyConfig config;
    // Level 7 lies in both ranges and takes 2.0 from the first; level 15 lies only in the second
    // and takes 3.0.
    config.tiers = {{1, 10, 2.0f, 1, 1, 1, 1, 1, 0, 0}, {5, 20, 3.0f, 1, 1, 1, 1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(config.GetTierForLevel(7).healthMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(config.GetTierForLevel(15).healthMultiplier, 3.0f);
}

TEST(DifficultyScaler, WithoutATableEnemiesKeepTheirNumbers) {
    struct Case {
        const char* name;
        bool noConfig;
    };
    for (const Case& c : {Case{"no config", true}, Case{"empty list", false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        auto scaler = world.spawn<DifficultyScaler>("Difficulty");
        if (!c.noConfig) {
            scaler->config = engine::AssetRef<DifficultyConfig>::load("Default");
            // Keeps the configuration but leaves it no tiers, so the neutral tier comes from the
            // lookup itself and not from the scaler's check for a missing table.
            scaler->config->tiers.clear();
        }
        const DifficultyTier tier = scaler->GetCurrentTier();
        EXPECT_FLOAT_EQ(tier.healthMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.bossHealthMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.damageMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.errorMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.fireRateMultiplier, 1.0f);
        EXPECT_EQ(tier.burstBonus, 0);
        EXPECT_EQ(tier.npcCountBonus, 0);
    }
}

TEST(DifficultyScaler, RefreshesTheTierATickAfterEnable) {
    engine::test::World world;
    auto scaler = scalerWithDefaults(world);
    scaler->currentLevel = 12;
    // The refresh is due 0.2 seconds after enabling, so 0.15 is just before it and 0.25 just
    // after. GetCurrentTier is not called here, as it would refresh at once.
    world.runUntil(0.15);
    EXPECT_EQ(scaler->cachedLevel, -1);
    world.runUntil(0.25);
    EXPECT_EQ(scaler->cachedLevel, 12);
    // Level 12 lies in the tier from 11 to 15.
    EXPECT_EQ(scaler->cachedTier.minLevel, 11);
    EXPECT_EQ(DifficultyScaler::Instance.get(), scaler.get());
}

namespace {

// Loads the difficulty assets kept for tests under content/testdata, then puts the root back.
class DifficultyTestAssets : public ::testing::Test {
protected:
    // The content root is shared by the whole process, so the old value is kept and put back in
    // TearDown; otherwise later tests would load from the test data.
    void SetUp() override {
        previousRoot = engine::Content::root();
        engine::Content::setRoot(previousRoot + "/testdata");
    }
    void TearDown() override { engine::Content::setRoot(previousRoot); }
    std::string previousRoot;
    engine::test::World world;
};


// A list missing from the file leaves the member's initial value, the six defaults, in place. That
// differs from a list that is present but empty, which loads as a table without tiers.
TEST_F(DifficultyTestAssets, AFileWithoutTiersHoldsTheStandardSix) {
    engine::LogCapture log;
    auto config = engine::AssetRef<DifficultyConfig>::load("DifficultyNoTiers");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->tiers.size(), 6u);
    EXPECT_EQ(config->tiers[5].minLevel, 26);
    EXPECT_FLOAT_EQ(config->tiers[5].healthMultiplier, 3.0f);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

TEST_F(DifficultyTestAssets, BrokenTablesAreRejectedAndEnemiesKeepTheirNumbers) {
    struct Case {
        const char* asset;
        const char* fault;  // "" when the asset loads
    };
    // Tiers are counted from 1 in the message. A multiplier left out of a tier reads 0, which is
    // how the partial tier comes to be refused.
    const Case cases[] = {
        {"DifficultyEmpty", ""},
        {"DifficultyPartialTier", "tier 1 (levels 1-99): healthMultiplier 0 is not positive"},
        {"DifficultyBadRange", "tier 2 (levels 10-5): minLevel is above maxLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        engine::LogCapture log;
        auto scaler = world.spawn<DifficultyScaler>("Difficulty");
        scaler->config = engine::AssetRef<DifficultyConfig>::load(c.asset);
        // A rejected table leaves the reference empty, and the scaler then behaves as if it had no
        // configuration.
        EXPECT_EQ(bool(scaler->config), !*c.fault);
        if (*c.fault) {
            const std::vector<std::string> lines = engine::test::textsWith(log, engine::LogLevel::Error, c.asset);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
        }
        EXPECT_EQ(log.count(engine::LogLevel::Error), *c.fault ? 1 : 0);
        // The standard table would give level 7 health 1.3, damage 1.2 and fire rate 0.95, so
        // reading 1.0 for all three proves that no defaults slipped in.
        scaler->currentLevel = 7;
        const DifficultyTier tier = scaler->GetCurrentTier();
        EXPECT_FLOAT_EQ(tier.healthMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.damageMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(tier.fireRateMultiplier, 1.0f);
        EXPECT_EQ(tier.burstBonus, 0);
    }
}

}  // namespace
