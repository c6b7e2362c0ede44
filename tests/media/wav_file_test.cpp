// WAV files: the PCM format and samples, every size held against the bytes there are.
#include "media/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zindle::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, least significant first, as RIFF numbers are stored.
void Put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put(Bytes& b, const std::string& tag) { b.insert(b.end(), tag.begin(), tag.end()); }

// With claimed left at 0xFFFFFFFF the size field is the body's true size and an odd body gets its
// pad byte; any other claimed value is written as given, with no padding.
Bytes Chunk(const std::string& id, const Bytes& body, std::uint32_t claimed = 0xFFFFFFFF) {
    Bytes b;
    Put(b, id);
    Put(b, claimed == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : claimed, 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 == 1 && claimed == 0xFFFFFFFF) b.push_back(0);  // chunks are padded to even sizes
    return b;
}

// A 16-byte fmt body: format tag, channels, rate, bytes per second, bytes per frame and bits per
// sample.
Bytes Format(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
    Bytes f;
    Put(f, tag, 2);
    Put(f, channels, 2);
    Put(f, rate, 4);
    Put(f, rate * channels * bits / 8, 4);
    Put(f, channels * bits / 8, 2);
    Put(f, bits, 2);
    return f;
}

// The RIFF size counts "WAVE" and every chunk after it, not the eight header bytes.
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes inside;
    Put(inside, "WAVE");
    for (const auto& c : chunks) inside.insert(inside.end(), c.begin(), c.end());
    Bytes b;
    Put(b, "RIFF");
    Put(b, static_cast<std::uint32_t>(inside.size()), 4);
    b.insert(b.end(), inside.begin(), inside.end());
    return b;
}

const Bytes kSix = {1, 2, 3, 4, 5, 6};

// The 3-byte LIST chunk is padded to 4, so the reader must step over the pad to find fmt.
TEST(WavFile, ReadsTheFormatAndTheSamplesPastOtherChunks) {
    const Bytes odd = {'x', 'y', 'z'};
    const auto wav = ReadWav(Riff({Chunk("LIST", odd), Chunk("fmt ", Format(1, 2, 22050, 8)), Chunk("data", kSix)}));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 22050);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->bitsPerSample, 8);
    EXPECT_EQ(wav->samples, kSix);
}

// A frame is 2 channels × 16 / 8 = 4 bytes, so of the 6 data bytes only 4 make whole frames, and
// dataOffset points at the first.
TEST(WavFile, TheLayoutPointsAtTheSamplesForAPlayerThatStreamsThem) {
    const Bytes odd = {'x', 'y', 'z'};
    const Bytes file = Riff({Chunk("LIST", odd), Chunk("fmt ", Format(1, 2, 22050, 16)), Chunk("data", kSix)});
    const auto layout = ReadWavLayout(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->FrameBytes(), 4);
    ASSERT_EQ(layout->dataBytes, 4u) << "whole frames only";
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(layout->dataOffset),
                    file.begin() + static_cast<std::ptrdiff_t>(layout->dataOffset + layout->dataBytes)),
              (Bytes{1, 2, 3, 4}));
}

// The data chunk claims 4000 bytes but holds 5; at 2 bytes per mono 16-bit frame, 2 whole frames,
// 4 bytes, are kept.
TEST(WavFile, AFileCutShortGivesTheWholeFramesThatAreThere) {
    Bytes b = Riff({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("data", {1, 2, 3, 4, 5}, 4000)});
    const auto wav = ReadWav(b);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->samples, (Bytes{1, 2, 3, 4}));
}

struct Refused {
    const char* name;
    Bytes bytes;
};

class WavRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(WavRefused, IsNoSound) { EXPECT_FALSE(ReadWav(GetParam().bytes)); }

// Drops the last n bytes. In format_cut_short this leaves 12 bytes of a fmt body whose header
// still claims 16.
Bytes Without(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavRefused,
    ::testing::Values(
        Refused{"empty", {}}, Refused{"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        Refused{"no_format", Riff({Chunk("data", kSix)})},
        Refused{"no_data", Riff({Chunk("fmt ", Format(1, 1, 22050, 16))})},
        Refused{"float_samples", Riff({Chunk("fmt ", Format(3, 1, 22050, 32)), Chunk("data", kSix)})},
        Refused{"24_bits", Riff({Chunk("fmt ", Format(1, 1, 22050, 24)), Chunk("data", kSix)})},
        Refused{"three_channels", Riff({Chunk("fmt ", Format(1, 3, 22050, 16)), Chunk("data", kSix)})},
        Refused{"no_rate", Riff({Chunk("fmt ", Format(1, 1, 0, 16)), Chunk("data", kSix)})},
        Refused{"format_cut_short", Without(Riff({Chunk("fmt ", Format(1, 1, 22050, 16))}), 4)}),
    [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zindle::media
