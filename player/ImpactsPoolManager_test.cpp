#include "player/ImpactsPoolManager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/render/particle_system.h"
#include "engine/testing/world.h"
#include "player/ImpactObjects.h"
#include "player/TempAudioTimer.h"

namespace {
struct Pools {
    engine::test::World world;
    engine::Ref<ImpactsPoolManager> pools;

    // Entry 1 (Dirt) of `dirt` objects, entry 8 of `sounds` pooled audio objects.
    Pools(int dirt, int sounds) {
        engine::Ref<engine::SceneObject> o = world.spawnObject("Pools");
        o->setActive(false);
        pools = o->add<ImpactsPoolManager>();
        pools->objRegistry.resize(9);
        pools->objRegistry[1].prefab = engine::Templates::get("DemoBullet");
        pools->objRegistry[1].poolSize = dirt;
        pools->objRegistry[8].prefab = engine::Templates::get("PooledAudio");
        pools->objRegistry[8].poolSize = sounds;
        o->setActive(true);
        world.runFrames(12);  // one entry per frame
    }
};
}  // namespace

TEST(ImpactsPoolManager, RingHandsOutTheOldestEvenWhileInUse) {
    Pools p(2, 0);
    engine::Ref<engine::SceneObject> first = p.pools->GetPrefab(1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->activeSelf());  // handed out untouched
    p.pools->SpawnPooledObj(1, {1.0f, 2.0f, 3.0f}, engine::Quaternion());
    EXPECT_EQ(p.pools->GetPrefab(1), first);  // N + 1: the first again
    p.pools->SpawnPooledObj(1, {4.0f, 5.0f, 6.0f}, engine::Quaternion());
    engine::Ref<engine::SceneObject> second = p.pools->objRegistry[1].pooledObjs[1];
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(second->transform().position(), (engine::Vector3{4.0f, 5.0f, 6.0f}));

    Pools single(1, 0);
    engine::Ref<engine::SceneObject> only = single.pools->GetPrefab(1);
    EXPECT_TRUE(only);
    EXPECT_EQ(single.pools->GetPrefab(1), only);
}

TEST(ImpactsPoolManager, EntriesFillOnePerFrameAfterStart) {
    engine::test::World world;
    auto pools = world.spawn<ImpactsPoolManager>("Pools");
    pools->objRegistry.resize(3);
    for (auto& e : pools->objRegistry) {
        e.prefab = engine::Templates::get("DemoBullet");
        e.poolSize = 1;
    }
    world.frame();  // start
    EXPECT_FALSE(pools->GetPrefab(2));
    world.runFrames(4);
    EXPECT_TRUE(pools->GetPrefab(0));
    EXPECT_TRUE(pools->GetPrefab(2));
}

TEST(ImpactsPoolManager, BadIndicesEmptyEntriesAndDestroyedMembersHandOutNothing) {
    Pools p(1, 0);
    EXPECT_FALSE(p.pools->GetPrefab(99));
    EXPECT_FALSE(p.pools->GetPrefab(-1));
    EXPECT_FALSE(p.pools->GetPrefab(3));  // entry without a template
    p.pools->SpawnPooledObj(99, {}, engine::Quaternion());
    engine::destroyNow(*p.pools->objRegistry[1].pooledObjs[0]);
    EXPECT_FALSE(p.pools->GetPrefab(1));
    p.pools->SpawnPooledObj(1, {}, engine::Quaternion());  // no crash
    p.pools->PlayAudioAtPos({}, engine::Audio::clip("Shot"), 1.0f, 0.0f);  // no audio entry filled
}

TEST(ImpactsPoolManager, PooledSoundPlaysAndSwitchesOffAfterItsClip) {
    Pools p(0, 2);
    p.pools->PlayAudioAtPos({0.0f, 1.0f, 0.0f}, engine::Audio::clip("Shot"), 0.6f, 0.0f);
    engine::Ref<engine::SceneObject> first = p.pools->objRegistry[8].pooledObjs[0];
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activeSelf());
    auto* source = first->find<engine::AudioSource>();
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 0.0f);
    EXPECT_TRUE(source->isPlaying());
    p.world.runFrames(10);
    EXPECT_TRUE(first->activeSelf());  // the 0.25 s clip still plays
    p.world.runFrames(10);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(source->clip);
}

TEST(ImpactsPoolManager, ClipLessSoundSwitchesOffOneFrameLater) {
    Pools p(0, 1);
    p.pools->PlayAudioAtPos({}, engine::AudioClip(), 1.0f, 1.0f);
    engine::Ref<engine::SceneObject> pooled = p.pools->objRegistry[8].pooledObjs[0];
    EXPECT_TRUE(pooled->activeSelf());
    p.world.frame();
    EXPECT_FALSE(pooled->activeSelf());
}

// An impact with its own effect, an effect on an active child and one on an inactive child.
ENGINE_TEMPLATE(TestImpactWithEffects) {
    root.add<engine::ParticleSystem>().settings().playOnEnable = false;
    engine::Ref<engine::SceneObject> sparks = engine::SceneObject::create("Sparks", root);
    sparks->add<engine::ParticleSystem>().settings().playOnEnable = false;
    engine::Ref<engine::SceneObject> smoke = engine::SceneObject::create("Smoke", root);
    smoke->add<engine::ParticleSystem>().settings().playOnEnable = false;
    smoke->setActive(false);
}

TEST(ImpactsPoolManager, SpawnPlaysTheEffectsOfTheObjectAndItsActiveChildren) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Pools");
    o->setActive(false);
    engine::Ref<ImpactsPoolManager> pools = o->add<ImpactsPoolManager>();
    pools->objRegistry.resize(2);
    pools->objRegistry[1].prefab = engine::Templates::get("TestImpactWithEffects");
    pools->objRegistry[1].poolSize = 1;
    o->setActive(true);
    world.runFrames(3);

    pools->SpawnPooledObj(1, {0.0f, 1.0f, 0.0f}, engine::Quaternion());
    engine::Ref<engine::SceneObject> impact = pools->objRegistry[1].pooledObjs[0];
    ASSERT_TRUE(impact);
    EXPECT_TRUE(impact->find<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(impact->transform().find("Sparks")->object().find<engine::ParticleSystem>()->isPlaying());
    EXPECT_FALSE(impact->transform().find("Smoke")->object().find<engine::ParticleSystem>()->isPlaying());

    // The same object handed out again restarts its effect.
    impact->find<engine::ParticleSystem>()->stop(false, true);
    pools->SpawnPooledObj(1, {0.0f, 2.0f, 0.0f}, engine::Quaternion());
    EXPECT_TRUE(impact->find<engine::ParticleSystem>()->isPlaying());
}
