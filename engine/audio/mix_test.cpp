// Mixing offline: known voices give known samples; pitch, loops, pauses and pans do what they say.
#include "engine/audio/mix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/clip_samples.h"
#include "engine/math/vector3.h"

namespace engine {
namespace {

ClipSamples constant(std::int16_t value, int frames, int channels = 1) {
    ClipSamples c;
    c.frequency = 48000;
    c.channels = channels;
    c.samples.assign(static_cast<std::size_t>(frames * channels), value);
    return c;
}

TEST(Mix, TwoSourcesAtKnownGainsAndPansAddUp) {
    const ClipSamples half = constant(16384, 100);     // 0.5
    const ClipSamples quarter = constant(8192, 100);   // 0.25
    MixVoice voices[2];
    voices[0].clip = &half;
    voices[0].gain = panGains(0.8f, -1.0f);   // hard left
    voices[1].clip = &quarter;
    voices[1].gain = panGains(1.0f, 0.5f);    // half way right
    std::vector<float> out(2 * 10, 0.0f);
    mixVoices(voices, 2, out.data(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out[static_cast<std::size_t>(i * 2)], 0.5f * 0.8f + 0.25f * 0.5f, 1e-6f);
        EXPECT_NEAR(out[static_cast<std::size_t>(i * 2 + 1)], 0.0f + 0.25f * 1.0f, 1e-6f);
    }
    EXPECT_DOUBLE_EQ(voices[0].position, 10.0);
    EXPECT_TRUE(voices[0].playing);
}

TEST(Mix, PanGainsKeepTheNearSideAndFadeTheFarOne) {
    struct Row { float pan, left, right; };
    for (const Row r : {Row{0, 1, 1}, Row{1, 0, 1}, Row{-1, 1, 0}, Row{0.25f, 0.75f, 1}, Row{-0.5f, 1, 0.5f},
                        Row{3, 0, 1}, Row{NAN, 1, 1}}) {
        const StereoGain g = panGains(0.5f, r.pan);
        EXPECT_NEAR(g.left, 0.5f * r.left, 1e-6f) << r.pan;
        EXPECT_NEAR(g.right, 0.5f * r.right, 1e-6f) << r.pan;
    }
    EXPECT_EQ(panGains(-1.0f, 0).left, 0.0f);
    // A positional source to the listener's right pans right, by its spatial blend.
    const Vector3 ears{0, 0, 0}, right{1, 0, 0};
    EXPECT_NEAR(spatialPan({5, 0, 0}, ears, right, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(spatialPan({-3, 0, 3}, ears, right, 1.0f), -0.7071f, 1e-3f);
    EXPECT_NEAR(spatialPan({5, 0, 0}, ears, right, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(spatialPan({5, 0, 0}, ears, right, 0.0f), 0.0f);
    EXPECT_EQ(spatialPan(ears, ears, right, 1.0f), 0.0f);
}

TEST(Mix, StepsInterpolatesLoopsEndsAndHolds) {
    ClipSamples ramp;
    ramp.channels = 1;
    for (int i = 0; i < 4; ++i) ramp.samples.push_back(static_cast<std::int16_t>(i * 8192));   // 0, .25, .5, .75
    const StereoGain unit = panGains(1.0f, 0.0f);
    {
        // Half speed: every other output frame lies half way between two clip frames; past the
        // last frame it fades to silence and the voice ends.
        MixVoice v;
        v.clip = &ramp;
        v.step = 0.5;
        v.gain = unit;
        std::vector<float> out(2 * 10, 0.0f);
        mixVoices(&v, 1, out.data(), 10);
        const float expect[] = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.375f, 0, 0};
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i * 2)], expect[i], 1e-6f) << i;
        EXPECT_FALSE(v.playing);
    }
    {
        // Looping at double speed wraps round.
        MixVoice v;
        v.clip = &ramp;
        v.step = 2.0;
        v.loop = true;
        v.gain = unit;
        std::vector<float> out(2 * 4, 0.0f);
        mixVoices(&v, 1, out.data(), 4);
        const float expect[] = {0, 0.5f, 0, 0.5f};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i * 2)], expect[i], 1e-6f) << i;
        EXPECT_TRUE(v.playing);
    }
    {
        // Held: silent and in place.
        MixVoice v;
        v.clip = &ramp;
        v.position = 2.0;
        v.held = true;
        v.gain = unit;
        std::vector<float> out(2 * 4, 0.0f);
        mixVoices(&v, 1, out.data(), 4);
        for (float s : out) EXPECT_EQ(s, 0.0f);
        EXPECT_DOUBLE_EQ(v.position, 2.0);
    }
    {
        // A stereo clip keeps its sides.
        ClipSamples both = constant(0, 8, 2);
        for (int i = 0; i < 8; ++i) both.samples[static_cast<std::size_t>(i * 2)] = 16384;
        MixVoice v;
        v.clip = &both;
        v.gain = unit;
        std::vector<float> out(2 * 4, 0.0f);
        mixVoices(&v, 1, out.data(), 4);
        EXPECT_NEAR(out[0], 0.5f, 1e-6f);
        EXPECT_EQ(out[1], 0.0f);
    }
}

}  // namespace
}  // namespace engine
