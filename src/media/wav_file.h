#pragma once
// WAV files: the PCM format and the samples of a RIFF WAVE file, read with every size
// checked against the bytes there are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zindle::media {

struct WavSound {
    int sampleRate = 0;
    int channels = 0;       // 1 or 2
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<std::uint8_t> samples;  // whole frames only

    int FrameBytes() const { return channels * bitsPerSample / 8; }
};

// Where the samples of a WAV file lie, for a player that reads them as it plays.
struct WavLayout {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::size_t dataOffset = 0;  // from the start of the file
    std::size_t dataBytes = 0;   // whole frames only

    int FrameBytes() const { return channels * bitsPerSample / 8; }
};

// Plain PCM of 8 or 16 bits, one or two channels, at 1,000..192,000 Hz. Nothing for any
// other format, or without a format or a data chunk. A data chunk cut short gives the
// whole frames that are there.
std::optional<WavSound> ReadWav(std::span<const std::uint8_t> bytes);

// The same checks, reading only the chunks' headers: the samples are not touched.
std::optional<WavLayout> ReadWavLayout(std::span<const std::uint8_t> bytes);

}  // namespace zindle::media
