/*
 * Checks which source of the ring a sound lands on and that calls with nothing to play are
 * harmless. The Ring fixture builds a world holding one manager with a chosen number of sources,
 * and the tests then read the clips, play times and counter.
 */
#include "services/util/SoundsManager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

namespace {
struct Ring {
    engine::test::World world;
    engine::Ref<SoundsManager> sounds;
    engine::Ref<engine::AudioSource> a, b;

    explicit Ring(int sources) {
        engine::Ref<engine::SceneObject> o = world.spawnObject("Sounds");
        // Inactive while being assembled, so the sources are listed and playOnEnable is off before
        // anything is enabled.
        o->setActive(false);
        sounds = o->add<SoundsManager>();
        for (int i = 0; i < sources; ++i) {
            engine::AudioSource& s = o->add<engine::AudioSource>();
            s.playOnEnable = false;
            sounds->pooledAudioSources.push_back(s.self());
        }
        if (sources > 0) a = sounds->pooledAudioSources[0];
        if (sources > 1) b = sounds->pooledAudioSources[1];
        o->setActive(true);
        world.frame();
    }
};
}  // namespace

TEST(SoundsManager, ThirdSoundRestartsTheFirstSourceOnly) {
    Ring r(2);
    EXPECT_EQ(SoundsManager::instance, r.sounds);
    const engine::AudioClip click = engine::Audio::addClip("RingClick", {2.0f});
    const engine::AudioClip coin = engine::Audio::addClip("RingCoin", {2.0f});
    const engine::AudioClip jingle = engine::Audio::addClip("RingJingle", {2.0f});

    r.sounds->PlaySound(click);
    r.sounds->PlaySound(coin);
    // Lets both sounds advance, so a restarted source can be told from an untouched one by its
    // play time.
    r.world.runFrames(30);   // both half a second in
    r.sounds->PlaySound(jingle);
    r.world.frame();

    EXPECT_EQ(r.a->clip, jingle);
    EXPECT_TRUE(r.a->isPlaying());
    EXPECT_LT(r.a->time(), 0.1f);   // restarted from the beginning
    EXPECT_EQ(r.b->clip, coin);     // the sound started just before is left alone
    EXPECT_GT(r.b->time(), 0.4f);
    // Counts sounds, not slots: the three used slots 0, 1 and 0, and a fourth would take 3 % 2 =
    // 1.
    EXPECT_EQ(r.sounds->currentPooledSource, 3);
}

TEST(SoundsManager, NoClipOrNoSourcesPlaysNothing) {
    Ring r(2);
    r.sounds->PlaySound(engine::AudioClip());
    EXPECT_EQ(r.sounds->currentPooledSource, 0);   // the ring does not advance
    EXPECT_FALSE(r.a->isPlaying());

    Ring empty(0);
    engine::LogCapture log;
    empty.sounds->PlaySound(engine::Audio::addClip("RingLonely", {1.0f}));   // no modulo by zero
    // The clip is valid here, so the single error comes from the empty source list.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}
