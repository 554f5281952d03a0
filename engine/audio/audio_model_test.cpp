/*
 * Tests the audio model's arithmetic without a scene or an audio device. The clock and the voices
 * are stepped with fixed frame times and compared with closed-form results, while the mixer and
 * the distance functions are checked against tables of expected gains. Voices take their length
 * from a clip defined in the registry.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clock.h"
#include "engine/audio/mixer.h"
#include "engine/audio/voice.h"

namespace engine {
namespace {

TEST(AudioClock, AdvancesInWholeBuffersAndSometimesStandsStill) {
    AudioClock clock;
    const double q = 1024.0 / 48000.0;
    // A frame of 1/60 s is shorter than a buffer of about 0.0213 s, so the clock moves by at most
    // one buffer a frame; the 93 whole buffers reached after 2 s leave 27 of the 120 frames still.
    int stills = 0;
    double last = clock.now();
    for (int frame = 1; frame <= 120; ++frame) {
        clock.advance(1.0 / 60.0);
        const double now = clock.now();
        // The expectation comes from the frame number, while the clock sums 1/60 repeatedly; the
        // small bias keeps rounding in that sum from dropping a buffer.
        const double expected = std::floor(frame / 60.0 / q + 1e-9) * q;
        EXPECT_DOUBLE_EQ(now, expected) << "frame " << frame;
        // The clock is always a whole number of buffers and never runs ahead of real time.
        EXPECT_NEAR(std::fmod(now + q * 1e-6, q), 0.0, q * 1e-5);
        EXPECT_LE(now, clock.realTime() + 1e-12);
        if (now == last) ++stills;
        last = now;
    }
    // 120 frames at 60 Hz cover 93.75 buffers: 94 frames move (including the first), 26 stand still.
    EXPECT_EQ(stills, 120 - 93);
    AudioClock coarse(0.25);
    coarse.advance(0.7);
    EXPECT_DOUBLE_EQ(coarse.now(), 0.5);
}

TEST(AudioMixer, GroupGainsMultiplyDownTheTree) {
    struct Row {
        const char* name;
        float master, music, sfx;
        float musicGain, sfxGain;
    };
    // Gains are 10^(dB / 20), multiplied from parent to child: -20 dB on master and -6 dB on sfx
    // give 0.1 × 0.501187 = 0.0501187. At -80 dB or below the gain is exactly 0 instead.
    const Row rows[] = {
        {"all at 0 dB", 0, 0, 0, 1.0f, 1.0f},
        {"music -6 dB", 0, -6, 0, 0.501187f, 1.0f},
        {"master -20 dB scales both", -20, 0, -6, 0.1f, 0.0501187f},
        {"sfx silenced at -80", 0, 0, -80, 1.0f, 0.0f},
        {"master below -80 silences all", -90, 0, 0, 0.0f, 0.0f},
        {"a boost", 0, 6, 0, 1.995262f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new mixer already has the Music and SFX groups and the three exposed volumes, so
        // nothing is loaded here.
        Mixer m;
        EXPECT_TRUE(m.setVolume("master", r.master));
        EXPECT_TRUE(m.setVolume("music", r.music));
        EXPECT_TRUE(m.setVolume("sfx", r.sfx));
        EXPECT_NEAR(m.groupGain(m.groupIndex("Music")), r.musicGain, 1e-5f);
        EXPECT_NEAR(m.groupGain(m.groupIndex("SFX")), r.sfxGain, 1e-5f);
    }
}

TEST(AudioMixer, UnknownNamesAndResetAndContent) {
    Mixer m;
    EXPECT_FALSE(m.setVolume("voices", -3.0f));
    EXPECT_FALSE(m.volume("voices"));
    // NaN is refused even for a known name.
    EXPECT_FALSE(m.setVolume("music", std::nanf("")));
    std::string err;
    ASSERT_TRUE(m.load(R"({"groups":[{"name":"Master"},{"name":"Music","parent":"Master","volume":-3},
        {"name":"SFX","parent":"Master"},{"name":"UI","parent":"SFX","volume":-6}],
        "exposed":{"master":"Master","music":"Music","sfx":"SFX","ui":"UI"}})", err)) << err;
    EXPECT_EQ(m.volume("music"), -3.0f);
    m.setVolume("music", -80.0f);
    // Reset returns to the volume the loaded document gave, -3 dB, not to 0 dB.
    m.resetVolume("music");
    EXPECT_EQ(m.volume("music"), -3.0f);
    m.setVolume("sfx", -20.0f);
    // UI hangs under SFX, so its own -6 dB multiplies with the -20 dB just set on its parent.
    EXPECT_NEAR(m.groupGain(m.groupIndex("UI")), 0.1f * 0.501187f, 1e-5f);
    // A bad document leaves the mixer as it was.
    EXPECT_FALSE(m.load(R"({"groups":[{"name":"Master"},{"name":"Music","parent":"Nope"}]})", err));
    EXPECT_NE(err.find("Nope"), std::string::npos);
    // Only the earlier document exposes "ui", so finding it shows the failed load replaced
    // nothing.
    EXPECT_TRUE(m.volume("ui"));
}

TEST(AudioVoice, PlaysToTheClipLengthOrWraps) {
    const AudioClip shot = AudioClip::define("HalfSecond", {0.5f, 44100, 2});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.frequency(), 44100);
    EXPECT_EQ(shot.name(), "HalfSecond");

    struct Row {
        const char* name;
        bool loop;
        float pitch;
        // The end frame is the clip length over the pitched step: 0.5 / (0.125 × 2) = 2 frames at
        // pitch 2, and 8 at pitch 0.5.
        int endFrame;   // first frame at 0.125 s after which it no longer plays; 0: never ends
    };
    const Row rows[] = {{"pitch 1", false, 1.0f, 4}, {"pitch 2", false, 2.0f, 2}, {"negative pitch plays forward", false, -2.0f, 2},
                        {"pitch 0.5", false, 0.5f, 8}, {"loop", true, 1.0f, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Voice v;
        v.start(shot, r.loop);
        int ended = 0;
        // Stops at the first advance that reports the end; a looping voice runs all 12 frames, 1.5
        // s or three clip lengths.
        for (int f = 1; f <= 12 && !ended; ++f)
            if (!v.advance(0.125, r.pitch)) ended = f;
        EXPECT_EQ(ended, r.endFrame);
        // The looped position wraps back to the clip's start, and a voice that has ended is left
        // at position 0.
        if (r.loop) EXPECT_NEAR(v.position, std::fmod(12 * 0.125, 0.5), 1e-9);
        else EXPECT_EQ(v.position, 0.0);
    }
}

TEST(AudioVoice, DistanceAttenuation) {
    struct Row {
        RollOff rollOff;
        float d, expected;
    };
    // With a minimum distance of 1 and a maximum of 10, logarithmic gives 1 / 4 = 0.25 at distance
    // 4, and linear gives (10 - 5.5) / (10 - 1) = 0.5 at 5.5.
    const Row rows[] = {{RollOff::Logarithmic, 0.0f, 1.0f}, {RollOff::Logarithmic, 1.0f, 1.0f},
                        {RollOff::Logarithmic, 4.0f, 0.25f}, {RollOff::Linear, 1.0f, 1.0f},
                        {RollOff::Linear, 5.5f, 0.5f},        {RollOff::Linear, 20.0f, 0.0f}};
    for (const Row& r : rows) EXPECT_NEAR(distanceAttenuation(r.rollOff, 1.0f, 10.0f, r.d), r.expected, 1e-6f) << r.d;
    EXPECT_FLOAT_EQ(spatialGain(0.0f, 0.25f), 1.0f);
    // The blend moves the gain from 1 towards the attenuation: 1 + (0.25 - 1) × 0.5 = 0.625.
    EXPECT_FLOAT_EQ(spatialGain(0.5f, 0.25f), 0.625f);
    EXPECT_FLOAT_EQ(spatialGain(1.0f, 0.25f), 0.25f);
}

}  // namespace
}  // namespace engine
