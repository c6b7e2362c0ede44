/*
 * Parses a RIFF WAVE file held in memory. ReadWavLayout walks the chunks after the 12-byte header,
 * keeping the fields of the format chunk and the place of the first data chunk. It stops at the
 * first chunk that the bytes cut short, then checks the format and trims the data to whole frames.
 * ReadWav runs the same walk and copies just those data bytes.
 */
#include "media/wav_file.h"

#include <algorithm>
#include <cstddef>

namespace zindle::media {

namespace {

constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeader = 8;  // id, size
constexpr std::size_t kFormatBytes = 16;
constexpr std::size_t kFormatChannels = 2;
constexpr std::size_t kFormatRate = 4;
// These are offsets inside the format chunk's body; the format tag is at offset 0.
constexpr std::size_t kFormatBits = 14;
constexpr std::uint32_t kPcm = 1;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;

// Reads `bytes` bytes at `at` as a little-endian number, working from the highest byte down;
// callers keep the range inside the span.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
    return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<WavLayout> ReadWavLayout(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kRiffHeader || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return std::nullopt;
    WavLayout wav;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = kRiffHeader;
    while (at + kChunkHeader <= bytes.size()) {
        const std::size_t size = Le(bytes, at + 4, 4);
        const std::size_t body = at + kChunkHeader;
        // Only the body bytes actually present count: a chunk claiming 1,000 bytes with 600 left
        // gives 600.
        const std::size_t there = std::min(size, bytes.size() - body);
        if (Tag(bytes, at, "fmt ")) {
            // A later format chunk replaces an earlier one's fields, while only the first data
            // chunk is kept.
            if (there < kFormatBytes || Le(bytes, body, 2) != kPcm) return std::nullopt;
            wav.channels = static_cast<int>(Le(bytes, body + kFormatChannels, 2));
            wav.sampleRate = static_cast<int>(Le(bytes, body + kFormatRate, 4));
            wav.bitsPerSample = static_cast<int>(Le(bytes, body + kFormatBits, 2));
            haveFormat = true;
        } else if (Tag(bytes, at, "data") && !haveData) {
            wav.dataOffset = body;
            wav.dataBytes = there;
            haveData = true;
        }
        if (there < size) break;  // the file ends inside this chunk
        // An odd-sized chunk carries a pad byte, so a 7-byte body puts the next header 8 bytes on.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) return std::nullopt;
    if (wav.channels != 1 && wav.channels != 2) return std::nullopt;
    if (wav.bitsPerSample != 8 && wav.bitsPerSample != 16) return std::nullopt;
    if (wav.sampleRate < kMinRate || wav.sampleRate > kMaxRate) return std::nullopt;
    const auto frame = static_cast<std::size_t>(wav.FrameBytes());
    // Only whole frames are kept: 16-bit stereo has 4-byte frames, so 1,001 bytes become 1,000.
    wav.dataBytes = wav.dataBytes / frame * frame;
    return wav;
}

std::optional<WavSound> ReadWav(std::span<const std::uint8_t> bytes) {
    const auto layout = ReadWavLayout(bytes);
    if (!layout) return std::nullopt;
    WavSound wav;
    wav.sampleRate = layout->sampleRate;
    wav.channels = layout->channels;
    wav.bitsPerSample = layout->bitsPerSample;
    const auto data = bytes.subspan(layout->dataOffset, layout->dataBytes);
    wav.samples.assign(data.begin(), data.end());
    return wav;
}

}  // namespace zindle::media
