/*
 * Checks the pool's filling, its ring order and the sounds played through it, in a headless world.
 * PoolRig registers its entries before the first frame, because the pool's start routine makes the
 * copies while frames run. The tests then follow the ring by the source returned or by nextActive.
 */
#include "player/ZirObjectPool.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"

namespace {

// A pool whose entry 0 holds 4 pooled audio objects and entry 1 has no template.
struct PoolRig {
    engine::test::World world;
    engine::Ref<ZirObjectPool> pool;
    engine::AudioClip clip = engine::AudioClip::define("shortClip", {0.5f, 48000, 1});
    PoolRig() {
        pool = world.spawn<ZirObjectPool>("Pool");
        pool->objRegistry.resize(2);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool->objRegistry[0].poolSize = 4;
        // Two entries at one per frame need two frames; the third is spare.
        world.runFrames(3);
    }
};

TEST(ZirObjectPool, FillsOneEntryPerFrameAndSkipsEntriesWithoutTemplate) {
    PoolRig rig;
    EXPECT_EQ(rig.pool->objRegistry[0].pooledObjs.size(), 4u);
    EXPECT_TRUE(rig.pool->objRegistry[1].pooledObjs.empty());
    // Entry 1 exists but is empty and entry 7 lies outside the registry of two; both must give an
    // empty reference.
    EXPECT_FALSE(rig.pool->SpawnPooledObj(1, {}, engine::Quaternion::identity()));
    EXPECT_FALSE(rig.pool->SpawnPooledObj(7, {}, engine::Quaternion::identity()));
}

TEST(ZirObjectPool, PlayClipAtRingsRoundAndSwitchesOffAfterTheClip) {
    PoolRig rig;
    engine::AudioSource* first = nullptr;
    for (int i = 0; i < 5; ++i) {
        engine::AudioSource* s = PlayAudioAtPos::PlayClipAt(rig.clip, {1, 2, 3}, 0.8f, 1.0f, 1.2f, 2.0f, 50.0f);
        ASSERT_NE(s, nullptr);
        if (i == 0) first = s;
        if (i == 4) {
            EXPECT_EQ(s, first);  // the fifth takes the oldest again
        }
    }
    EXPECT_FLOAT_EQ(first->maxDistance, 50.0f);
    EXPECT_FLOAT_EQ(first->pitch(), 1.2f);
    EXPECT_EQ(first->object().transform().position().y, 2.0f);
    EXPECT_TRUE(first->object().activeSelf());
    // The half-second clip lasts about 0.42 s at pitch 1.2, so 0.7 s is enough for the timer to
    // switch the object off.
    rig.world.runUntil(engine::unscaledTime() + 0.7);
    EXPECT_FALSE(first->object().activeSelf());
}

TEST(ZirObjectPool, HitMarkerPlaysOnceWithinATenthAfterTheHit) {
    PoolRig rig;
    auto player = rig.world.spawn<FPSPlayer>("Player");
    player->hitMarker = rig.clip;
    rig.world.frame();
    engine::LogCapture log;
    player->UpdateHitTime();
    player->UpdateHitmarker();
    player->UpdateHitmarker();
    // nextActive at 1 means that one copy was taken: the first update plays the marker and the
    // second finds it already played. It stays at 1 after the ten frames, when the hit is too old.
    EXPECT_EQ(rig.pool->objRegistry[0].nextActive, 1);
    rig.world.runFrames(10);
    player->UpdateHitmarker();  // too late
    EXPECT_EQ(rig.pool->objRegistry[0].nextActive, 1);
    EXPECT_EQ(engine::test::linesExactly(log, "Playing hit marker"), 1);
}

TEST(ZirObjectPool, NoPoolPlaysNothing) {
    engine::test::World world;
    EXPECT_EQ(PlayAudioAtPos::PlayClipAt(engine::AudioClip{}, {}, 1, 0, 1, 1, 100), nullptr);
}

}  // namespace
