#include "engine/audio/source_playback.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clock.h"

namespace engine {
namespace {

AudioClip quarterSecond() { return AudioClip::define("Quarter", {0.25f, 48000, 1}); }
AudioClip longClip() { return AudioClip::define("Long", {2.0f, 48000, 1}); }
const double kDt = 1.0 / 64.0;   // exact in binary, so frame counts do not depend on rounding

struct PlaybackCase {
    const char* name;
    float pitch;
    bool loop;
    int pauseAt, resumeAt;   // frames before whose update pause()/resume() are called; 0: never
    int endFrame;            // first frame after which isPlaying is false for good; 0: never
};

TEST(AudioPlayback, PlaysPausesAndEnds) {
    const PlaybackCase cases[] = {
        {"pitch 1", 1.0f, false, 0, 0, 16},
        {"pitch 2 halves the time", 2.0f, false, 0, 0, 8},
        {"pitch 0.5 doubles it", 0.5f, false, 0, 0, 32},
        {"negative pitch plays at its magnitude", -1.0f, false, 0, 0, 16},
        {"looping never ends", 1.0f, true, 0, 0, 0},
        {"paused for 6 frames ends 6 frames later", 1.0f, false, 4, 10, 22},
    };
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.name);
        SourcePlayback p;
        p.play(quarterSecond(), c.loop);
        int ended = 0;
        for (int f = 1; f <= 64; ++f) {
            if (f == c.pauseAt) p.pause();
            if (f == c.resumeAt) p.resume();
            p.update(kDt, 0.0, c.pitch, false, 1.0f);
            const bool paused = c.pauseAt && f >= c.pauseAt && f < c.resumeAt;
            if (paused) {
                EXPECT_FALSE(p.isPlaying()) << "frame " << f;
            }
            if (!paused && !ended && !p.isPlaying()) ended = f;
            if (ended) {
                EXPECT_FALSE(p.isPlaying()) << "frame " << f;
            }
        }
        EXPECT_EQ(ended, c.endFrame);
        // A finished voice is back at 0; the loop has wrapped exactly four times in one second.
        EXPECT_EQ(p.time(), 0.0);
    }
}

TEST(AudioPlayback, PauseKeepsThePositionAndStopResetsIt) {
    SourcePlayback p;
    p.play(longClip(), false);
    for (int f = 0; f < 8; ++f) p.update(kDt, 0.0, 1.0f, false, 1.0f);
    p.pause();
    p.update(kDt, 0.0, 1.0f, false, 1.0f);
    EXPECT_DOUBLE_EQ(p.time(), 0.125);
    p.resume();
    p.update(kDt, 0.0, 1.0f, true, 1.0f);   // held by the listener's pause
    EXPECT_DOUBLE_EQ(p.time(), 0.125);
    EXPECT_TRUE(p.isPlaying());
    p.setTime(5.0);
    EXPECT_DOUBLE_EQ(p.time(), 2.0);
    p.setTime(0.5);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.time(), 0.0);
    p.play(longClip(), false);
    p.setTime(0.5);
    p.play(longClip(), false);
    EXPECT_EQ(p.time(), 0.0);   // play restarts
}

TEST(AudioPlayback, OneShotsOverlapAndKeepTheSourcePlaying) {
    SourcePlayback p;
    p.play(quarterSecond(), false);
    p.update(kDt, 0.0, 1.0f, false, 0.5f);
    p.playOnce(longClip(), 0.5f);
    for (int f = 0; f < 20; ++f) p.update(kDt, 0.0, 1.0f, false, 0.5f);
    EXPECT_FALSE(p.mainPlaying());
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.mainVoice().clip.name(), "Quarter");   // a one-shot does not change the clip
    EXPECT_FLOAT_EQ(p.oneShot(0).gain, 0.25f);
    // More one-shots than slots replace the one that has played longest.
    for (int i = 0; i < SourcePlayback::kMaxOneShots; ++i) p.playOnce(longClip(), 1.0f);
    EXPECT_EQ(p.oneShotsPlaying(), SourcePlayback::kMaxOneShots);
    for (int i = 0; i < SourcePlayback::kMaxOneShots; ++i) EXPECT_EQ(p.oneShot(i).position, 0.0);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
}

TEST(AudioPlayback, ScheduledStartsOnTheAudioClockWithItsOffset) {
    const double q = 1024.0 / 48000.0;
    AudioClock clock;
    SourcePlayback p;
    p.playAt(longClip(), false, 0.1);
    int startFrame = 0;
    for (int f = 1; f <= 20 && !startFrame; ++f) {
        clock.advance(1.0 / 60.0);
        p.update(1.0 / 60.0, clock.now(), 1.0f, false, 1.0f);
        EXPECT_TRUE(p.isPlaying());   // waiting counts as playing, so callers do not reschedule
        if (p.mainPlaying()) startFrame = f;
    }
    // 0.1 s is 4.69 buffers; the clock first reaches 5 buffers at frame 7 (0.1167 s real).
    EXPECT_EQ(startFrame, 7);
    EXPECT_NEAR(p.time(), 5 * q - 0.1, 1e-12);

    SourcePlayback delayed;
    delayed.playAfter(longClip(), false, 0.3);
    int delayedStart = 0;
    for (int f = 1; f <= 40 && !delayedStart; ++f) {
        delayed.update(kDt, 0.0, 1.0f, false, 1.0f);
        if (delayed.mainPlaying()) delayedStart = f;
    }
    EXPECT_EQ(delayedStart, 20);   // 0.3 s at 1/64 s: the 20th frame passes 0.3125
    EXPECT_NEAR(delayed.time(), 0.3125 - 0.3, 1e-12);
}

}  // namespace
}  // namespace engine
