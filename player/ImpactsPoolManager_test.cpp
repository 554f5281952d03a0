/*
 * Checks the ring pools and the pooled sounds by running a small test world frame by frame.
 * Fixtures set up a registry before the pool's start and run enough frames to fill it; the tests
 * then read `pooledObjs`, `nextActive` or `lastPlayedIndex` directly to see which object a call
 * took. The ring rules run as templates over ImpactsPoolManager and ZirObjectPool, so both must
 * keep the same `objRegistry` layout. Frame counts stand for time, 30 frames being 0.5 s, so
 * another frame step would shift the timer expectations.
 */
#include "player/ImpactsPoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/testing/world.h"
#include "player/ImpactObjects.h"
#include "player/TempAudioTimer.h"
#include "player/ZirObjectPool.h"

namespace {
struct Pools {
    // Declared before the reference into it, so the world is destroyed after that reference.
    engine::test::World world;
    engine::Ref<ImpactsPoolManager> pools;

    // Entry 1 (Dirt) of `dirt` objects, entry 8 of `sounds` pooled audio objects.
    Pools(int dirt, int sounds) {
        engine::Ref<engine::SceneObject> o = world.spawnObject("Pools");
        // Kept off while the registry is set up, so that start, which follows the switch-on below,
        // finds finished entries.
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

// With two objects the four calls take objects 0, 1, 0 and 1, so the second spawn lands on the
// object the first one placed and overwrites its position.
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

    // In a ring of one, the same object is next every time.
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
    // One frame is too few to reach the third entry; asking for it early yields nothing and does
    // not create it on demand.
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
    // The entry holds a single object, so each later turn lands on the destroyed member.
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
    // At 60 frames a second, 10 frames are about 0.17 s and 20 about 0.33 s, so the clip ends
    // between the two checks.
    p.world.runFrames(10);
    EXPECT_TRUE(first->activeSelf());  // the 0.25 s clip still plays
    p.world.runFrames(10);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(source->clip);
}

TEST(ImpactsPoolManager, ClipLessSoundSwitchesOffOneFrameLater) {
    Pools p(0, 1);
    // Without a clip there is no length to wait for, yet the timer still takes one frame, so the
    // object is on right after the call.
    p.pools->PlayAudioAtPos({}, engine::AudioClip(), 1.0f, 1.0f);
    engine::Ref<engine::SceneObject> pooled = p.pools->objRegistry[8].pooledObjs[0];
    EXPECT_TRUE(pooled->activeSelf());
    p.world.frame();
    EXPECT_FALSE(pooled->activeSelf());
}

// An impact with its own effect, an effect on an active child and one on an inactive child.
ENGINE_TEMPLATE(TestImpactWithEffects) {
    // Playing on enable is off for all three systems, so an effect seen playing was started by
    // SpawnPooledObj and not by the switch-on.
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
    // Size 1 brings back an object that is still active, so no switch-on happens here; the stopped
    // effect runs again because of the explicit play call.
    pools->SpawnPooledObj(1, {0.0f, 2.0f, 0.0f}, engine::Quaternion());
    EXPECT_TRUE(impact->find<engine::ParticleSystem>()->isPlaying());
}

namespace {

// A pool of either kind whose entry 1 holds `sizeOfEntryOne` objects and entry 2 one object.
template <class Pool>
engine::Ref<Pool> filledPool(engine::test::World& world, int sizeOfEntryOne) {
    // Entry 0 stays without a template, and five frames cover the three entries. Entry 2 supplies
    // an object that is pooled but foreign to entry 1.
    engine::Ref<engine::SceneObject> o = world.spawnObject("Pool");
    o->setActive(false);
    engine::Ref<Pool> pool = o->add<Pool>();
    pool->objRegistry.resize(3);
    pool->objRegistry[1].prefab = engine::Templates::get("DemoBullet");
    pool->objRegistry[1].poolSize = sizeOfEntryOne;
    pool->objRegistry[2].prefab = engine::Templates::get("DemoBullet");
    pool->objRegistry[2].poolSize = 1;
    o->setActive(true);
    world.runFrames(5);
    return pool;
}

// Hands out entry `index`'s next object at (0, 0, 5) and returns it (the impact pools return
// nothing themselves).
template <class Pool>
engine::Ref<engine::SceneObject> handOut(Pool& pool, int index) {
    MultiDimensionalPool& entry = pool.objRegistry[static_cast<size_t>(index)];
    // Read before the spawn, which moves `nextActive` on. The entry must be filled already, since
    // an empty `pooledObjs` has no element to read.
    engine::Ref<engine::SceneObject> next = entry.pooledObjs[static_cast<size_t>(entry.nextActive)];
    pool.SpawnPooledObj(index, {0, 0, 5}, engine::Quaternion::identity());
    return next;
}

// Taking objects 0 and 1 of three leaves `nextActive` at 2. Giving object 1 back must not bring it
// forward: the next hand-outs are object 2 and, after the wrap, object 0.
template <class Pool>
void recycleKeepsTheRingOrder() {
    engine::test::World world;
    engine::Ref<Pool> pool = filledPool<Pool>(world, 3);
    engine::Ref<engine::SceneObject> first = handOut(*pool, 1);
    engine::Ref<engine::SceneObject> second = handOut(*pool, 1);
    engine::Ref<engine::SceneObject> elsewhere = world.spawnObject("Elsewhere");
    // Moved away from the pool first, so that the parent check after recycling proves a real move
    // back.
    second->transform().setParent(&elsewhere->transform());
    ASSERT_TRUE(second->activeSelf());

    EXPECT_EQ(pool->RecyclePooledObj(1, second), second);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->transform().parent(), &pool->transform());
    EXPECT_TRUE(first->activeSelf()) << "only the named object goes back";
    EXPECT_EQ(pool->objRegistry[1].nextActive, 2);
    EXPECT_EQ(handOut(*pool, 1), pool->objRegistry[1].pooledObjs[2]) << "still the one after the last hand-out";
    EXPECT_EQ(handOut(*pool, 1), first);
}

// Membership counts for the named entry alone, so being pooled in another entry is not enough. The
// object is active and under another parent when it is offered, so a wrongful recycle would show
// as a switch-off or a changed parent.
template <class Pool>
void recyclingAForeignObjectChangesNothing() {
    struct Case {
        const char* name;
        int index;
        bool pooled;  // entry 2's object named as another entry's, or a stranger
    };
    for (const Case& c : {Case{"a stranger", 1, false}, Case{"another entry's object", 1, true},
                          Case{"an index outside the registry", 9, true}, Case{"a negative index", -1, true}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Ref<Pool> pool = filledPool<Pool>(world, 3);
        engine::Ref<engine::SceneObject> holder = world.spawnObject("Holder");
        // Handing out from entry 2 leaves entry 1's ring alone, which is why entry 1's
        // `nextActive` is still expected to be 0 below.
        engine::Ref<engine::SceneObject> foreign =
            c.pooled ? handOut(*pool, 2) : engine::SceneObject::create("Stranger", *holder);
        foreign->transform().setParent(&holder->transform());
        EXPECT_EQ(pool->RecyclePooledObj(c.index, foreign), foreign);
        EXPECT_TRUE(foreign->activeSelf());
        EXPECT_EQ(foreign->transform().parent(), &holder->transform());
        EXPECT_EQ(pool->objRegistry[1].nextActive, 0);
    }
    engine::test::World world;
    EXPECT_FALSE(filledPool<Pool>(world, 1)->RecyclePooledObj(1, {}));  // nothing named, no crash
}

}  // namespace

TEST(RingPools, RecycleReturnsTheObjectUnderThePoolAndKeepsTheRingOrder) {
    {
        SCOPED_TRACE("ImpactsPoolManager");
        recycleKeepsTheRingOrder<ImpactsPoolManager>();
    }
    {
        SCOPED_TRACE("ZirObjectPool");
        recycleKeepsTheRingOrder<ZirObjectPool>();
    }
}

TEST(RingPools, RecyclingAForeignObjectChangesNothing) {
    {
        SCOPED_TRACE("ImpactsPoolManager");
        recyclingAForeignObjectChangesNothing<ImpactsPoolManager>();
    }
    {
        SCOPED_TRACE("ZirObjectPool");
        recyclingAForeignObjectChangesNothing<ZirObjectPool>();
    }
}

TEST(RingPools, ANegativeSizeOrNoTemplateMakesNoObjects) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> o = world.spawnObject("Pools");
    o->setActive(false);
    auto& impacts = o->add<ImpactsPoolManager>();
    auto& player = o->add<ZirObjectPool>();
    // Entry 0 has a template but a negative size, entry 1 a size but no template, so each lacks
    // one of the two things filling needs. Both pools sit on one object, and a single switch-on
    // starts them together.
    for (auto* registry : {&impacts.objRegistry, &player.objRegistry}) {
        registry->resize(2);
        (*registry)[0].prefab = engine::Templates::get("DemoBullet");
        (*registry)[0].poolSize = -3;
        (*registry)[1].poolSize = 4;  // no template
    }
    o->setActive(true);
    world.runFrames(4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(impacts.objRegistry[static_cast<size_t>(i)].pooledObjs.empty());
        EXPECT_TRUE(player.objRegistry[static_cast<size_t>(i)].pooledObjs.empty());
        EXPECT_FALSE(impacts.GetPrefab(i));
        EXPECT_FALSE(player.SpawnPooledObj(i, {}, engine::Quaternion::identity()));
    }
}

namespace {
// An impact pool with `sources` impact-sound sources, each on its own child object.
struct ImpactSounds {
    engine::test::World world;
    engine::Ref<ImpactsPoolManager> pools;
    std::vector<engine::Ref<engine::AudioSource>> sources;
    // `sources` and the manager's list get the same references in the same order, so
    // `lastPlayedIndex` can index `sources` too.
    explicit ImpactSounds(int count) {
        pools = world.spawn<ImpactsPoolManager>("Pools");
        for (int i = 0; i < count; ++i) {
            auto& source = engine::SceneObject::create("Sound", pools->object())->add<engine::AudioSource>();
            // Otherwise a source might already be playing on its own and hide a missing play call.
            source.playOnEnable = false;
            source.clip = engine::Audio::clip("Shot");
            sources.push_back(source.self());
            pools->bulletImpactSounds.push_back(source.self());
        }
        world.frame();
    }
    // Calls PlaySound at `at` until one call plays, which moves its source there (at most 100
    // calls); whether one did.
    bool playOnce(engine::Vector3 at) {
        // Each call is an even draw, so a hundred silent ones in a row are practically impossible.
        // A play is recognised by position: `at` must differ from where the sources already stand,
        // or the first pass reports success without a sound.
        for (int i = 0; i < 100; ++i) {
            pools->PlaySound(at);
            for (const auto& s : sources)
                if (s && s->transform().position() == at) return true;
        }
        return false;
    }
};
}  // namespace

TEST(ImpactsPoolManager, HalfOfTheImpactSoundsPlayAndTheFirstUsesSourceOne) {
    ImpactSounds rig(2);
    int plays = 0;
    int first = -1;
    for (int i = 0; i < 1000; ++i) {
        // A changed index reveals a play. This needs at least two sources, because with one the
        // index stays at 0 however often it plays.
        const int before = rig.pools->lastPlayedIndex;
        rig.pools->PlaySound({static_cast<float>(i), 0.0f, 0.0f});
        if (rig.pools->lastPlayedIndex == before) continue;
        ++plays;
        if (first < 0) first = rig.pools->lastPlayedIndex;
        engine::AudioSource& played = *rig.sources[static_cast<size_t>(rig.pools->lastPlayedIndex)];
        EXPECT_EQ(played.transform().position().x, static_cast<float>(i));
        EXPECT_TRUE(played.isPlaying());
    }
    // 1000 even draws average 500 with a standard deviation of about 16, so the bounds lie about
    // three deviations out.
    EXPECT_GE(plays, 450);
    EXPECT_LE(plays, 550);
    // The index starts at 0 and steps before it is used, so source 0 has to wait for the wrap.
    EXPECT_EQ(first, 1);
}

TEST(ImpactsPoolManager, OneImpactSourceRestartsAndNoneOrADestroyedOnePlaysNothing) {
    {
        SCOPED_TRACE("one source");
        ImpactSounds rig(1);
        ASSERT_TRUE(rig.playOnce({1, 0, 0}));
        // Six frames move the playback position off zero, so a reading of 0 after the second play
        // shows a restart.
        rig.world.runFrames(6);
        ASSERT_GT(rig.sources[0]->time(), 0.0f);
        ASSERT_TRUE(rig.playOnce({2, 0, 0}));
        EXPECT_EQ(rig.sources[0]->time(), 0.0f) << "the one source starts again";
        EXPECT_TRUE(rig.sources[0]->isPlaying());
        EXPECT_EQ(rig.sources[0]->transform().position().x, 2.0f);
        EXPECT_EQ(rig.pools->lastPlayedIndex, 0);
    }
    {
        SCOPED_TRACE("no source");
        ImpactSounds rig(0);
        for (int i = 0; i < 20; ++i) rig.pools->PlaySound({});
        // An empty list returns before the index steps.
        EXPECT_EQ(rig.pools->lastPlayedIndex, 0);
    }
    {
        SCOPED_TRACE("a destroyed and an unset source");
        ImpactSounds rig(2);
        engine::destroyNow(rig.sources[1]->object());
        // There are now three slots: 0 live, 1 destroyed, 2 unset. The index still walks 0, 1, 2,
        // 0, and about 100 of the 200 calls step it, so slot 0 comes up about 33 times. The loop
        // counts just the steps that arrive there.
        rig.pools->bulletImpactSounds.push_back({});
        int played = 0;
        for (int i = 0; i < 200; ++i) {
            const int before = rig.pools->lastPlayedIndex;
            rig.pools->PlaySound({5, 0, 0});
            if (rig.pools->lastPlayedIndex != before && rig.pools->lastPlayedIndex == 0) ++played;
        }
        EXPECT_GT(played, 0) << "the live source still plays on its turn";
        EXPECT_EQ(rig.sources[0]->transform().position().x, 5.0f);
    }
}

namespace {
// Both pooled audio roads with a single audio object each.
struct OneObjectAudio {
    engine::test::World world;
    engine::Ref<ImpactsPoolManager> impacts;
    engine::Ref<ZirObjectPool> player;
    // Single-object rings make a new sound take over the object that is still playing, which the
    // timer test relies on.
    OneObjectAudio() {
        impacts = world.spawn<ImpactsPoolManager>("Impacts");
        impacts->objRegistry.resize(9);
        impacts->objRegistry[8].prefab = engine::Templates::get("PooledAudio");
        impacts->objRegistry[8].poolSize = 1;
        player = world.spawn<ZirObjectPool>("Player pool");
        player->objRegistry.resize(1);
        player->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        player->objRegistry[0].poolSize = 1;
        world.runFrames(12);
    }
    engine::SceneObject& audioObject(bool playerRoad) {
        return playerRoad ? *player->objRegistry[0].pooledObjs[0] : *impacts->objRegistry[8].pooledObjs[0];
    }
    void play(bool playerRoad, engine::AudioClip clip) {
        // PlayClipAt is given no pool; the tests look for its result in entry 0 of the
        // ZirObjectPool.
        if (playerRoad)
            PlayAudioAtPos::PlayClipAt(clip, {}, 1.0f, 1.0f, 1.5f, 1.0f, 50.0f);
        else
            impacts->PlayAudioAtPos({}, clip, 1.0f, 1.0f);
    }
};
}  // namespace

// A second play does not cancel the first one's timer. The 1 s clip's timer runs out at t0 + 1 s
// and, a frame later, switches the shared object off, although the 2 s clip begun at t0 + 0.5 s
// would last until t0 + 2.5 s.
TEST(PooledAudio, AnEarlierTimerEndsANewerSoundAtTheEarlierClipsEndPlusAFrame) {
    for (bool playerRoad : {false, true}) {
        SCOPED_TRACE(playerRoad ? "PlayClipAt" : "PlayAudioAtPos");
        OneObjectAudio rig;
        engine::SceneObject& audio = rig.audioObject(playerRoad);
        auto* source = audio.find<engine::AudioSource>();
        rig.play(playerRoad, engine::AudioClip::find("Clip1s"));
        rig.world.runFrames(30);  // t0 + 0.5 s
        rig.play(playerRoad, engine::AudioClip::find("Clip2s"));
        rig.world.runFrames(30);  // t0 + 1.0 s: the first timer waits its one frame more
        EXPECT_TRUE(audio.activeSelf());
        EXPECT_EQ(source->clip.name(), "Clip2s");
        rig.world.frame();
        EXPECT_FALSE(audio.activeSelf());
        EXPECT_FALSE(source->clip);
        EXPECT_FALSE(source->isPlaying());
        // These frames reach about t0 + 3 s, past the t0 + 2.5 s at which the newer timer would be
        // due.
        rig.world.runFrames(120);
        EXPECT_FALSE(audio.activeSelf()) << "the newer timer died with its object or ended quietly";
    }
}

TEST(PooledAudio, AZeroLengthClipSwitchesOffOneFrameLater) {
    // Unlike the clip-less case, the source does hold a clip here, one whose length is 0, and the
    // result must be the same.
    const engine::AudioClip empty = engine::AudioClip::define("ZeroLength", {0.0f, 48000, 1});
    for (bool playerRoad : {false, true}) {
        SCOPED_TRACE(playerRoad ? "PlayClipAt" : "PlayAudioAtPos");
        OneObjectAudio rig;
        rig.play(playerRoad, empty);
        EXPECT_TRUE(rig.audioObject(playerRoad).activeSelf());
        rig.world.frame();
        EXPECT_FALSE(rig.audioObject(playerRoad).activeSelf());
    }
}
