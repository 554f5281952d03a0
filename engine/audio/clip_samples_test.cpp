// Clip data for the window's sound: a WAV under content/audio wins, a synthesized clip stands in,
// a clip with neither is silent without a word, a broken file is one error and silence.
#include "engine/audio/clip_samples.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

ENGINE_CLIP_SYNTH(SamplesTestTone) {
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(out.channels); ++i)
        out.samples.push_back(static_cast<std::int16_t>(i));
}
ENGINE_CLIP_SYNTH(SamplesTestRecorded) { out.samples.assign(frames, 1); }

std::string wavBytes(std::int16_t sample, int frames) {
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string d;
    for (int i = 0; i < frames; ++i) le(d, static_cast<std::uint16_t>(sample), 2);
    std::string f = "RIFF";
    le(f, static_cast<std::uint32_t>(36 + d.size()), 4);
    f += "WAVEfmt ";
    le(f, 16, 4), le(f, 1, 2), le(f, 1, 2), le(f, 22050, 4), le(f, 44100, 4), le(f, 2, 2), le(f, 16, 2);
    f += "data";
    le(f, static_cast<std::uint32_t>(d.size()), 4);
    return f + d;
}

class ClipSamplesTest : public test::TempContentRoot {};

TEST_F(ClipSamplesTest, FileThenSynthThenNothing) {
    test::World world;
    write("audio/SamplesTestRecorded.wav", wavBytes(1234, 50));
    write("audio/SamplesTestBroken.wav", "RIFF\x10\0\0\0WAVEjunk");
    AudioClipInfo info;
    info.length = 0.01f;
    info.frequency = 8000;
    info.channels = 2;
    const AudioClip tone = Audio::addClip("SamplesTestTone", info);
    const AudioClip recorded = Audio::addClip("SamplesTestRecorded", info);
    const AudioClip broken = Audio::addClip("SamplesTestBroken", info);
    const AudioClip bare = Audio::addClip("SamplesTestBare", info);
    LogCapture log;

    // The recording wins over the synthesizer of the same name, at its own rate and length.
    const ClipSamples* r = clipSamples(recorded);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->frequency, 22050);
    EXPECT_EQ(r->channels, 1);
    ASSERT_EQ(r->frames(), 50u);
    EXPECT_EQ(r->samples[7], 1234);

    // A synthesized clip has the clip's own rate, channels and length.
    const ClipSamples* t = clipSamples(tone);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->frequency, 8000);
    EXPECT_EQ(t->channels, 2);
    EXPECT_EQ(t->frames(), 80u);
    EXPECT_EQ(clipSamples(tone), t) << "made once";

    EXPECT_EQ(clipSamples(bare), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0);

    EXPECT_EQ(clipSamples(broken), nullptr);
    EXPECT_EQ(clipSamples(broken), nullptr);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("audio/SamplesTestBroken.wav is not played"));
    EXPECT_EQ(clipSamples(AudioClip()), nullptr);
}

}  // namespace
}  // namespace engine
