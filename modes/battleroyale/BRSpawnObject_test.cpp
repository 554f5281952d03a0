/*
 * Checks the mark a loot object leaves in the tracker: it is kept once, compared exactly, survives
 * a scene change, and is skipped when point or tracker is absent.
 */
#include "modes/battleroyale/BRSpawnObject.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "modes/battleroyale/SpawnTracker.h"

TEST(BRSpawnObject, AMarkedLootPointStaysMarkedInALaterScene) {
    engine::test::World world;
    auto tracker = world.spawn<SpawnTracker>("SpawnTracker");
    engine::Ref<engine::SceneObject> point = world.spawnObject("LootPoint");
    point->transform().setPosition({3.0f, 0.5f, -7.25f});
    auto loot = world.spawn<BRSpawnObject>("Loot");
    loot->SetSpawnPoint(point);
    loot->MarkSpawnPointAsUsed();
    loot->MarkSpawnPointAsUsed();  // once is enough
    EXPECT_EQ(tracker->usedSpawnPoints.size(), 1u);

    // The load takes the point's scene away; only the tracker's stored position can answer
    // afterwards.
    engine::Scenes::load("ZombieMode");
    world.runFrames(2);
    ASSERT_TRUE(SpawnTracker::Instance);
    EXPECT_TRUE(SpawnTracker::Instance->IsSpawnPointUsed({3.0f, 0.5f, -7.25f}));
    // Near 7.25 neighbouring floats lie about 0.0000005 apart, so this is the very next value.
    EXPECT_FALSE(SpawnTracker::Instance->IsSpawnPointUsed({3.0f, 0.5f, -7.2500005f}));  // exact positions

    // A tracker made by the later scene removes itself; the first keeps the record.
    auto copy = world.spawn<SpawnTracker>("SpawnTracker");
    world.frame();
    // A reference to a destroyed object tests false.
    EXPECT_FALSE(copy);
    EXPECT_EQ(SpawnTracker::Instance.get(), tracker.get());
}

TEST(BRSpawnObject, WithoutPointOrTrackerNothingHappens) {
    engine::test::World world;
    auto loot = world.spawn<BRSpawnObject>("Loot");
    loot->MarkSpawnPointAsUsed();  // neither
    // With a tracker present, the second call is stopped by the absent point alone.
    auto tracker = world.spawn<SpawnTracker>("SpawnTracker");
    loot->MarkSpawnPointAsUsed();  // no point
    EXPECT_TRUE(tracker->usedSpawnPoints.empty());
}
