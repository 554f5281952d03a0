/*
 * Checks sources, mixer gains, the audio clock and both kinds of pool by stepping a test world
 * frame by frame and reading back playing state, time and gain. The tests install no device clock,
 * so audio time comes from the frame times. Expected values are worked out by hand from 60 frames
 * a second, the roll-off and the decibel settings.
 */
#include "engine/audio/audio_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source_pool.h"
#include "engine/audio/mixer.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

AudioClip testClip(const char* name, float length) {
    return Audio::addClip(name, {length, 48000, 1});
}

// The object is inactive while the source is set up, so onEnable() runs with clip and playOnEnable
// already in place. Adding the source to an active object would enable it before it had a clip.
Ref<AudioSource> source(test::World& world, const char* name, AudioClip clip, bool playOnEnable = false) {
    Ref<SceneObject> o = world.spawnObject(name);
    o->setActive(false);
    AudioSource& s = o->add<AudioSource>();
    s.clip = clip;
    s.playOnEnable = playOnEnable;
    o->setActive(true);
    return Ref<AudioSource>(&s);
}

// The clip lasts 0.5 × 60 = 30 frames, and 15 at pitch 2. At time scale 0.1 the count must stay
// 30; if playback followed scaled time it would be 300, beyond the 60 frames the loop allows.
TEST(AudioSourceComponent, PlaysOnRealTimeWhateverTheTimeScale) {
    struct Row {
        const char* name;
        float timeScale;
        float pitch;
        int endFrame;   // frames after the first (zero-length) one
    };
    // A 0.5 s clip at 60 frames a second.
    for (const Row& r : {Row{"time scale 1", 1.0f, 1.0f, 30}, Row{"bullet time 0.1", 0.1f, 1.0f, 30},
                         Row{"pitch 2", 1.0f, 2.0f, 15}}) {
        SCOPED_TRACE(r.name);
        test::World world;
        auto s = source(world, "Gun", testClip("Half", 0.5f));
        s->setPitch(r.pitch);
        setTimeScale(r.timeScale);
        world.frame();
        s->play();
        int end = 0;
        for (int f = 1; f <= 60 && !end; ++f) {
            world.frame();
            // end stays 0 if the clip never finishes, and that fails the check below.
            if (!s->isPlaying()) end = f;
        }
        // One frame of slack covers rounding in the summed frame times.
        EXPECT_NEAR(end, r.endFrame, 1);
    }
}

TEST(AudioSourceComponent, EnableDisableAndDestroy) {
    test::World world;
    auto s = source(world, "Music", testClip("Song", 10.0f), true);
    world.frame();
    EXPECT_TRUE(s->isPlaying());   // play-on-enable
    world.runFrames(30);
    // 30 frames are about 0.5 s, so 0.4 leaves room for a short first frame.
    EXPECT_GT(s->time(), 0.4f);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    // Disabling stops instead of pausing, so the position is back at 0, and enabling again plays
    // through playOnEnable.
    EXPECT_EQ(s->time(), 0.0f);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    s->object().setActive(false);
    EXPECT_FALSE(s->isPlaying());

    auto quiet = source(world, "Quiet", AudioClip{}, true);   // play-on-enable without a clip: silent
    // Capture begins after the source was enabled, so the count covers just the explicit play().
    LogCapture log;
    quiet->play();
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST(AudioSourceComponent, SeveralSourcesPerObjectInAddOrder) {
    test::World world;
    Ref<SceneObject> weapon = world.spawnObject("Weapon");
    AudioSource& first = weapon->add<AudioSource>();
    AudioSource& second = weapon->add<AudioSource>();
    first.clip = testClip("Fire", 0.3f);
    second.clip = testClip("Reload", 1.0f);
    std::vector<AudioSource*> all;
    weapon->findAll<AudioSource>(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[1], &second);
    // Plays the first source's clip through the second one, which must still hold its own main
    // clip afterwards.
    all[1]->playOnce(Audio::clip("Fire"), 0.5f);
    EXPECT_EQ(second.clip, Audio::clip("Reload"));
}

TEST(AudioSourceComponent, GainFollowsTheMixerTheListenerAndDistance) {
    struct Row {
        const char* name;
        float master, music, sfx;
        float musicGain, sfxGain;
    };
    // The -80 dB row expects real silence: 10^(-80/20) × 0.8 would be 0.00008, which is outside
    // the 1e-5 tolerance.
    const Row rows[] = {
        {"all at 0 dB", 0, 0, 0, 0.8f, 0.25f},
        {"music silenced by the settings", 0, -80, 0, 0.0f, 0.25f},
        {"sfx -6 dB", 0, 0, -6, 0.8f, 0.25f * 0.501187f},
        {"master -20 dB", -20, 0, 0, 0.08f, 0.025f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::World world;
        Ref<SceneObject> camera = world.spawnObject("Main Camera");
        camera->add<AudioListener>();
        auto music = source(world, "Music", testClip("Song", 30.0f));
        music->outputGroup = "Music";
        music->setVolume(0.8f);
        auto shot = source(world, "Shot", testClip("Bang", 30.0f));
        shot->outputGroup = "SFX";
        shot->spatialBlend = 1.0f;
        shot->transform().setPosition({4, 0, 0});   // logarithmic roll-off: 1 / 4
        ASSERT_TRUE(Audio::mixer().setVolume("master", r.master));
        ASSERT_TRUE(Audio::mixer().setVolume("music", r.music));
        ASSERT_TRUE(Audio::mixer().setVolume("sfx", r.sfx));
        // A name the mixer does not know must be refused, not quietly accepted.
        EXPECT_FALSE(Audio::mixer().setVolume("voices", 0));
        music->play();
        shot->play();
        // Gains are computed in the audio update, so a frame has to pass before gain() can be
        // read.
        world.frame();
        EXPECT_NEAR(music->gain(), r.musicGain, 1e-5f);
        EXPECT_NEAR(shot->gain(), r.sfxGain, 1e-5f);
    }
}

// Of two sources on the same clip, only the one that ignores the listener pause may move on. The
// held one still reports isPlaying(), so a pause is not mistaken for the end of a clip.
TEST(AudioSourceComponent, ListenerPauseAndVolume) {
    test::World world;
    world.spawnObject("Main Camera")->add<AudioListener>();
    auto game = source(world, "Game", testClip("Loop", 30.0f));
    auto ui = source(world, "Ui", Audio::clip("Loop"));
    ui->ignoreListenerPause = true;
    game->play();
    ui->play();
    world.runFrames(10);
    AudioListener::setPaused(true);
    AudioListener::setVolume(0.5f);
    const float gameTime = game->time(), uiTime = ui->time();
    world.runFrames(10);
    EXPECT_EQ(game->time(), gameTime);
    EXPECT_GT(ui->time(), uiTime);
    EXPECT_TRUE(game->isPlaying());
    // Listener volume applies even to a source that ignores the pause: 1.0 × 0.5.
    EXPECT_NEAR(ui->gain(), 0.5f, 1e-6f);
}

TEST(AudioSourceComponent, UnknownClipIsAnEngineError) {
    test::World world;
    LogCapture log;
    EXPECT_FALSE(Audio::clip("NoSuchClip"));
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

// The clock moves in steps of q = 1024 / 48000, about 0.02133 s. Frame 6 is at 0.1 s but the clock
// shows 4q = 0.0853; frame 7 is at 0.1167 s and shows 5q = 0.1067, the first value past 0.1. The
// clip therefore starts on frame 7.
TEST(AudioClock, PlayAtStartsOnTheQuantisedClock) {
    test::World world;
    auto gun = source(world, "Gun", testClip("Shot", 0.25f));
    world.frame();   // zero-length first frame
    const double q = 1024.0 / 48000.0;
    gun->playAt(0.1);
    int started = 0;
    std::vector<double> clocks;
    for (int f = 1; f <= 120; ++f) {
        world.frame();
        clocks.push_back(Audio::clock());
        if (!started && gun->playback().mainPlaying()) {
            started = f;
            // The start is late by the part of the step beyond 0.1, and the position makes up for
            // it: 5q - 0.1 is about 0.0067 s.
            EXPECT_NEAR(gun->time(), 5 * q - 0.1, 1e-9);
        }
    }
    EXPECT_EQ(started, 7);
    int still = 0;
    for (std::size_t i = 1; i < clocks.size(); ++i) still += clocks[i] == clocks[i - 1] ? 1 : 0;
    // Two seconds hold 93 whole steps, so of the 119 compared pairs about 26 show no change.
    EXPECT_GT(still, 20);   // 60 frames a second against 46.9 buffers: about one frame in five
}

// Seven requests on a ring of three visit 0, 1, 2, 0, 1, 2, 0, which is why entries 3 and 6 equal
// entry 0. The 5 s clip makes sure they are still playing when they come round again.
TEST(AudioSourcePool, HandsOutInRingOrderAndReusesPlayingSources) {
    test::World world;
    Ref<SceneObject> holder = world.spawnObject("SoundsManager");
    auto templ = source(world, "UiSound", testClip("Click", 5.0f));
    templ->outputGroup = "SFX";
    AudioSourcePool pool(*templ, 3, &holder->transform());
    // Nothing is handed out before start().
    EXPECT_FALSE(pool.next());
    pool.start();
    std::vector<AudioSource*> handed;
    for (int i = 0; i < 7; ++i) {
        Ref<AudioSource> s = pool.next();
        ASSERT_TRUE(s);
        handed.push_back(s.get());
        s->object().setActive(true);
        s->play();
    }
    EXPECT_EQ(handed[3], handed[0]);
    EXPECT_EQ(handed[6], handed[0]);
    EXPECT_NE(handed[0], handed[1]);
    EXPECT_NE(handed[1], handed[2]);
    EXPECT_EQ(handed[0]->object().transform().parent(), &holder->transform());
    EXPECT_EQ(handed[0]->outputGroup, "SFX");
    EXPECT_EQ(holder->transform().childCount(), 3u);   // nothing made after start
    world.frame();
    EXPECT_TRUE(handed[0]->isPlaying());   // reused while playing: restarted, not skipped
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The original is five frames into its clip when cloned, so a copy that took over playback state
// would show up as playing.
TEST(AudioSourceComponent, ACloneCopiesTheSettingsButStartsSilent) {
    test::World world;
    auto music = source(world, "Music", testClip("Theme", 30.0f));
    music->outputGroup = "Music";
    music->setVolume(0.3f);
    music->loop = true;
    music->play();
    world.runFrames(5);
    Ref<SceneObject> copy = create(music->object());
    AudioSource* cloned = copy->find<AudioSource>();
    ASSERT_TRUE(cloned);
    EXPECT_FALSE(cloned->isPlaying());
    EXPECT_EQ(cloned->clip, music->clip);
    EXPECT_EQ(cloned->outputGroup, "Music");
    EXPECT_FLOAT_EQ(cloned->volume(), 0.3f);
    EXPECT_TRUE(cloned->loop);
}

// A volume of 0.5 at distance 8 gives 0.5 / 8 = 0.0625. The 40 later calls go more than twice
// round the 16 pooled sources, yet the number of sources in the world must not grow.
TEST(AudioSourceComponent, PlayOnceAtUsesHiddenPooledPositionalSources) {
    test::World world;
    world.spawnObject("Main Camera")->add<AudioListener>();
    const AudioClip boom = testClip("Boom", 1.0f);
    world.frame();
    AudioSource::playOnceAt(boom, {0, 0, 8}, 0.5f);   // logarithmic roll-off from 1 m: 1 / 8
    world.frame();
    std::vector<AudioSource*> all;
    findAllOfType(all);
    int playing = 0;
    float gain = 0.0f;
    // gain keeps the value of the last playing source, which is meaningful because exactly one is
    // expected.
    for (AudioSource* s : all)
        if (s->isPlaying()) {
            ++playing;
            gain = s->gain();
        }
    EXPECT_EQ(playing, 1);
    EXPECT_NEAR(gain, 0.5f / 8.0f, 1e-5f);
    const std::size_t pooled = all.size();
    for (int i = 0; i < 40; ++i) AudioSource::playOnceAt(boom, {0, 0, 1}, 1.0f);
    all.clear();
    findAllOfType(all);
    EXPECT_EQ(all.size(), pooled);   // the pool was made once; later calls reuse it
}

}  // namespace
}  // namespace engine
