// Content checks of the zombie survival's mode scene and its level.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "services/util/GenericUIDPooler.h"

TEST(ZombieModeContent, WavesEndFinalWithinTheirQuotasAndEveryIdentifierHasAContainer) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("ZombieMode"));
    world.frame();
    engine::SceneObject* o = engine::findObject("ZombieWaveManager");
    ASSERT_TRUE(o);
    const ZombieWaveManager& director = *o->find<ZombieWaveManager>();
    ASSERT_FALSE(director.waveConfig.empty());
    EXPECT_TRUE(director.waveConfig.back().isFinalWave);
    GenericUIDPooler* pool = GenericUIDPooler::instance.get();
    ASSERT_TRUE(pool);
    std::set<int> uids;
    for (const PoolContainer& c : pool->PooledContainers) {
        uids.insert(c.UID);
        EXPECT_TRUE(c.poolableItemPrefab) << c.name;
    }
    EXPECT_EQ(uids, (std::set<int>{1, 2, 3}));
    for (const WaveConfig& wave : director.waveConfig) {
        EXPECT_LE(wave.maxAllowedNpcs, 100);
        for (const NPCCategories& entry : wave.regularNpcs) EXPECT_TRUE(uids.count(entry.npcID)) << entry.npcID;
        for (const NPCCategories& entry : wave.bossNpcs) EXPECT_TRUE(uids.count(entry.npcID)) << entry.npcID;
    }
    for (int uid : {1, 2, 3}) EXPECT_TRUE(pool->GetPooledItem(uid)) << uid;
}

TEST(ZombieModeContent, TheTownsLaunchersWaitForTheDirectorAndTheirEffectsArePooled) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("ZombieTown"));
    world.frame();
    std::vector<ZombieSpawnLauncherBehavior*> launchers;
    engine::SceneObject* points = engine::findObject("ZombieSpawnPoints");
    ASSERT_TRUE(points);
    points->findAllInChildren<ZombieSpawnLauncherBehavior>(launchers, true);
    int roofs = 0, grounds = 0;
    for (const ZombieSpawnLauncherBehavior* l : launchers) {
        EXPECT_FALSE(l->activateOnStart) << l->object().name();
        if (l->hasLaunchEffect) {
            EXPECT_EQ(l->effectID, 3);
        }
        if (const auto* roof = dynamic_cast<const ZombieRoofClimbLauncher*>(l)) {
            ++roofs;
            EXPECT_TRUE(roof->fallPoint) << l->object().name();
        } else {
            ++grounds;
        }
    }
    EXPECT_GE(roofs, 4);
    EXPECT_GE(grounds, 4);
}
