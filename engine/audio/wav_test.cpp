// The clip reader against good files and files that lie: every bad one is an error, never a read
// past the bytes given.
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

// Writes the low byte first whatever the host's order, as the reader expects: 0xFFFE becomes FE
// FF.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// Describes one file for wav() to build. The defaults make a good one, mono with 4 frames, so a
// case changes only the fields it is about.
struct Spec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    int frames = 4;
    bool listChunk = false;          // an odd-sized chunk before the data, padded
    bool dataFirst = false;
    bool noData = false;
    std::int64_t riffSizeDelta = 0;  // the RIFF header's size, off by this much
    std::int64_t dataSizeDelta = 0;  // the data chunk's size, off by this much
    std::size_t cutAtEnd = 0;        // bytes missing at the end
    bool extensible = false;
};

// Builds the file from the inside out, format and data bodies first, then the chunks after the
// WAVE tag, then the RIFF header, because each size is taken from the bytes it covers. The default
// comes to 52 bytes: 8 of RIFF header, 4 of tag, 24 of format chunk and 16 of data chunk.
std::vector<std::uint8_t> wav(const Spec& s) {
    std::vector<std::uint8_t> fmt;
    put16(fmt, s.extensible ? 0xFFFE : s.format);
    put16(fmt, s.channels);
    put32(fmt, s.rate);
    put32(fmt, s.rate * s.channels * s.bits / 8);
    put16(fmt, static_cast<std::uint16_t>(s.channels * s.bits / 8));
    put16(fmt, s.bits);
    // These fields bring the format chunk from 16 to 40 bytes, the least at which the reader looks
    // for a sub-format, and put that sub-format at offset 24.
    if (s.extensible) {
        put16(fmt, 22);
        put16(fmt, s.bits);
        put32(fmt, 0);
        put16(fmt, s.format);   // the sub-format's first two bytes
        for (int i = 0; i < 14; ++i) fmt.push_back(0);
    }
    std::vector<std::uint8_t> data;
    // Each sample tells its frame and channel, so a mixed-up order shows: frame 2 holds 2000 on
    // the left and 1993 on the right.
    for (int f = 0; f < s.frames; ++f)
        for (int c = 0; c < s.channels; ++c) put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(f * 1000 - c * 7)));
    std::vector<std::uint8_t> body;
    tag(body, "WAVE");
    auto chunk = [&](const char* t, const std::vector<std::uint8_t>& c, std::int64_t delta) {
        tag(body, t);
        // Only the written size takes the delta; the bytes and the padding follow the real size.
        // The sum is signed so that a delta can also shrink it.
        put32(body, static_cast<std::uint32_t>(static_cast<std::int64_t>(c.size()) + delta));
        body.insert(body.end(), c.begin(), c.end());
        if (c.size() & 1) body.push_back(0);
    };
    if (s.dataFirst) chunk("data", data, s.dataSizeDelta);
    chunk("fmt ", fmt, 0);
    if (s.listChunk) chunk("LIST", {1, 2, 3}, 0);
    if (!s.dataFirst && !s.noData) chunk("data", data, s.dataSizeDelta);
    std::vector<std::uint8_t> out;
    tag(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(body.size()) + s.riffSizeDelta));
    out.insert(out.end(), body.begin(), body.end());
    out.resize(out.size() - std::min(out.size(), s.cutAtEnd));
    return out;
}

TEST(Wav, GoodFilesGiveTheirSamples) {
    struct Case {
        const char* name;
        Spec spec;
    };
    Spec stereo;
    stereo.channels = 2;
    stereo.rate = 48000;
    Spec listed;
    listed.listChunk = true;
    Spec extensible;
    extensible.extensible = true;
    const Case cases[] = {{"mono", Spec{}}, {"stereo", stereo}, {"odd chunk before the data", listed},
                          {"extensible PCM", extensible}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = wav(c.spec);
        WavData out;
        std::string error;
        ASSERT_TRUE(readWav(bytes.data(), bytes.size(), out, error)) << error;
        EXPECT_EQ(out.frequency, static_cast<int>(c.spec.rate));
        EXPECT_EQ(out.channels, c.spec.channels);
        ASSERT_EQ(out.frames(), 4u);
        // The first sample of frame 2 is at index 2 in mono and 4 in stereo; index 5 below is the
        // same frame's right channel.
        EXPECT_EQ(out.samples[static_cast<std::size_t>(2 * c.spec.channels)], 2000);
        if (c.spec.channels == 2) {
            EXPECT_EQ(out.samples[5], 2000 - 7);
        }
    }
    // Bytes after the declared end belong to no chunk and are ignored.
    std::vector<std::uint8_t> padded = wav(Spec{});
    // The default file declares 52 bytes, so these 9 make a buffer of 61, longer than declared,
    // which the reader accepts.
    padded.insert(padded.end(), {9, 9, 9, 9, 9, 9, 9, 9, 9});
    WavData out;
    std::string error;
    EXPECT_TRUE(readWav(padded.data(), padded.size(), out, error)) << error;
    EXPECT_EQ(out.frames(), 4u);
}

TEST(Wav, BadFilesAreErrorsAndLeaveNothing) {
    struct Case {
        const char* name;
        Spec spec;
        const char* says;
    };
    auto with = [](auto change) {
        Spec s;
        change(s);
        return s;
    };
    // The expected text pins down which check fires. Truncation is reached two ways: a file cut by
    // 5 has 47 bytes against 52 declared and fails at the RIFF header, while cutting 3 and
    // lowering the declared size by 3 gets past that and fails at the data chunk, with 8 bytes
    // declared and 5 left. The 32-bit float case is refused for its format, which is checked
    // before the bits.
    const Case cases[] = {
        {"float samples", with([](Spec& s) { s.format = 3; s.bits = 32; }), "not PCM"},
        {"8-bit", with([](Spec& s) { s.bits = 8; }), "not 16-bit"},
        {"24-bit", with([](Spec& s) { s.bits = 24; }), "not 16-bit"},
        {"extensible float", with([](Spec& s) { s.extensible = true; s.format = 3; }), "not PCM"},
        {"three channels", with([](Spec& s) { s.channels = 3; }), "3 channels"},
        {"silly rate", with([](Spec& s) { s.rate = 5; }), "sample rate"},
        {"truncated data", with([](Spec& s) { s.cutAtEnd = 3; s.riffSizeDelta = -3; }), "truncated"},
        {"data longer than the file", with([](Spec& s) { s.dataSizeDelta = 400; }), "truncated"},
        {"huge declared data", with([](Spec& s) { s.dataSizeDelta = 0xFFFFFF00; }), "truncated"},
        {"huge declared file", with([](Spec& s) { s.riffSizeDelta = 0x7FFFFFFF; }), "truncated"},
        {"cut file", with([](Spec& s) { s.cutAtEnd = 5; }), "truncated"},
        {"data before format", with([](Spec& s) { s.dataFirst = true; }), "before the format"},
        {"no data", with([](Spec& s) { s.noData = true; }), "no sample data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = wav(c.spec);
        // Exactly the bytes of the file: the sanitizer catches a read past them.
        auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        WavData out;
        // Filled beforehand so that the emptiness check below shows the reader cleared it.
        out.samples = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(readWav(exact.get(), bytes.size(), out, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(out.samples.empty());
        EXPECT_EQ(out.channels, 0);
    }
    for (const char* junk : {"", "RIFF", "RIFF\x04\0\0\0WAVX", "not a wave file at all"}) {
        WavData out;
        std::string error;
        // "RIFF" alone matches the first tag but is 4 bytes long; the reader tests the size before
        // it compares the tag at byte 8.
        EXPECT_FALSE(readWav(reinterpret_cast<const std::uint8_t*>(junk), std::strlen(junk), out, error)) << junk;
        EXPECT_NE(error.find("not a RIFF WAVE"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
