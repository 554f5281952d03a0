#pragma once
// A small reader of RIFF WAVE files holding 16-bit PCM (mono or stereo), the form content clips
// ship in. Everything it reads is checked against the bytes it was given: a chunk or a header
// that claims more than the file holds is an error, never a read past the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int frequency = 0;                  // frames per second
    int channels = 0;                   // 1 or 2
    std::vector<std::int16_t> samples;  // interleaved, channels per frame
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// False with `error` saying what is wrong (not RIFF/WAVE, not 16-bit PCM, truncated, sizes that
// do not add up); `out` is left empty then.
bool readWav(const std::uint8_t* bytes, std::size_t size, WavData& out, std::string& error);
bool readWavFile(const std::string& path, WavData& out, std::string& error);

}  // namespace engine
