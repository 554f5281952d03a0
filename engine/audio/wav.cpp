/*
 * Turns the bytes of a clip into samples in one pass over its chunks: a cursor steps from one
 * chunk header to the next, the format chunk fills a few locals, and the first data chunk is
 * decoded with them and ends the walk. Order therefore matters, and sample data met before a
 * format is an error. The file entry point only loads the bytes and hands them to the in-memory
 * parser. Failures leave through one helper that sets the error text and empties the output.
 */
#include "engine/audio/wav.h"

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A clip file larger than this is not a sound effect; refused before anything is read into memory.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would not fit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool fail(std::string& error, WavData& out, std::string why) {
    error = std::move(why);
    out = WavData{};
    return false;
}

}  // namespace

bool readWav(const std::uint8_t* bytes, std::size_t size, WavData& out, std::string& error) {
    out = WavData{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail(error, out, "not a RIFF WAVE file");
    // The RIFF size leaves out its own 8 header bytes. The sum is 64-bit because in 32 bits a size
    // of 0xFFFFFFFF plus 8 would wrap to 7 and pass the check below.
    const std::uint64_t declared = static_cast<std::uint64_t>(le32(bytes + 4)) + 8;
    if (declared > size)
        return fail(error, out, "truncated: the header declares " + std::to_string(declared) + " bytes, the file has " +
                                    std::to_string(size));
    const std::size_t end = static_cast<std::size_t>(declared);
    bool haveFormat = false;
    std::uint16_t channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    while (at + 8 <= end) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint64_t chunkSize = le32(chunk + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body at or below end, so the subtraction cannot wrap.
        if (chunkSize > end - body)
            return fail(error, out, "truncated: chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                                        "\" declares " + std::to_string(chunkSize) + " bytes, " +
                                        std::to_string(end - body) + " remain");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return fail(error, out, "the format chunk is too short");
            std::uint16_t format = le16(bytes + body);
            channels = le16(bytes + body + 2);
            rate = le32(bytes + body + 4);
            blockAlign = le16(bytes + body + 12);
            bits = le16(bytes + body + 14);
            // The extensible form names its real format in the first two bytes of its sub-format.
            if (format == kFormatExtensible && chunkSize >= 40) format = le16(bytes + body + 24);
            if (format != kFormatPcm) return fail(error, out, "not PCM (format " + std::to_string(format) + ")");
            if (bits != 16) return fail(error, out, "not 16-bit PCM (" + std::to_string(bits) + " bits)");
            if (channels < 1 || channels > 2) return fail(error, out, std::to_string(channels) + " channels (1 or 2 are read)");
            if (rate < 1000 || rate > 192000) return fail(error, out, "a sample rate of " + std::to_string(rate));
            // Besides consistency, this leaves a block size of 2 or 4, so the division in the data
            // branch cannot be by zero.
            if (blockAlign != channels * 2) return fail(error, out, "a block size that is not the channels' 16-bit samples");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail(error, out, "sample data before the format chunk");
            // A trailing partial frame is dropped: 10 bytes of stereo at 4 bytes a frame give 2
            // frames, 4 samples.
            const std::size_t frames = static_cast<std::size_t>(chunkSize) / blockAlign;
            out.frequency = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(frames * channels);
            const std::uint8_t* p = bytes + body;
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<std::int16_t>(le16(p + i * 2));
            return true;
        }
        // Chunks are padded to an even size.
        at = body + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
    }
    return fail(error, out, haveFormat ? "no sample data" : "no format chunk");
}

bool readWavFile(const std::string& path, WavData& out, std::string& error) {
    out = WavData{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(error, out, "cannot be opened");
    std::vector<std::uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    // Checked before the buffer is sized. A negative length is ruled out first, since the cast
    // would make it huge.
    if (length < 0 || static_cast<unsigned long>(length) > kMaxFileBytes) {
        std::fclose(f);
        return fail(error, out, length < 0 ? "cannot be read" : "larger than 64 MB");
    }
    bytes.resize(static_cast<std::size_t>(length));
    // Finding the length left the position at the end, so it is rewound first. An empty file gets
    // through here with 0 bytes read and is refused by readWav.
    ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) return fail(error, out, "cannot be read");
    return readWav(bytes.data(), bytes.size(), out, error);
}

}  // namespace engine
