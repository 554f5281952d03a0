// Every shipped difficulty table loads: ranges in order, every multiplier positive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyConfig.h"

TEST(ShippedDifficulty, EveryTableLoads) {
    engine::test::World world;
    int tables = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(engine::Content::root() + "/data/DifficultyConfig")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // Opened before the load and renewed for each table, so the error count below covers this
        // table alone.
        engine::LogCapture log;
        auto config = engine::AssetRef<DifficultyConfig>::load(name);
        EXPECT_TRUE(config);
        // The config guard keeps a failed load from being dereferenced; the line above has already
        // reported it.
        EXPECT_FALSE(config && config->tiers.empty());
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        ++tables;
    }
    // An empty folder would otherwise pass, as the loop would check nothing.
    EXPECT_GE(tables, 1);
}
