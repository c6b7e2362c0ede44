/*
 * Checks the GIF encoder from outside, through its byte output. A hand-worked two by two frame
 * must come out byte for byte. Each malformed input must give an empty vector. A frame with more
 * colours than one table holds must come out with a full 256-entry local table, and the same bytes
 * on a second call.
 */
#include "media/gif/gif_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zindle::media::gif {
namespace {

// Colours are ARGB words; kClear has alpha 0, so the encoder treats it as transparent.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kClear = 0x00000000;

TEST(GifEncoder, WritesTheWholeFileForATinyFrame) {
    // Two by two: red red / blue transparent, worked out by hand: a table of red, blue and
    // the transparent entry padded to four, codes 4 0 0 1 (3 bits) then 2 5 (4 bits, the
    // table reached 8 entries).
    EncodeFrame f;
    f.width = 2;
    f.height = 2;
    f.pixels = {kRed, kRed, kBlue, kClear};
    f.delayMs = 120;
    f.disposal = Disposal::Previous;
    EncodeOptions o;
    o.loops = 5;

    const std::vector<std::uint8_t> expected = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x70, 0, 0,
        0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 5, 0, 0,
        0x21, 0xF9, 4, 0x0D, 12, 0, 2, 0,
        0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x81,
        0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0,
        2, 3, 0x04, 0x22, 0x05, 0,
        0x3B};
    // EncodeGif takes the options and the whole frame list and returns the finished file as bytes.
    EXPECT_EQ(EncodeGif(o, {f}), expected);
}

TEST(GifEncoder, RefusesFramesItCannotWrite) {
    const auto frame = [](int left, int top, int w, int h, std::size_t n) {
        EncodeFrame f;
        f.left = left;
        f.top = top;
        f.width = w;
        f.height = h;
        // The pixel count is passed apart from w and h so that a count that disagrees with width x
        // height can be built.
        f.pixels.assign(n, kRed);
        return f;
    };
    struct Case {
        std::string what;
        EncodeOptions options;
        std::vector<EncodeFrame> frames;
    };
    const std::vector<Case> cases = {
        {"no frames", {}, {}},
        {"pixel count not width x height", {}, {frame(0, 0, 2, 2, 3)}},
        {"empty frame", {}, {frame(0, 0, 0, 0, 0)}},
        {"negative position", {}, {frame(-1, 0, 1, 1, 1)}},
        {"wider than 16 bits", {}, {frame(0, 0, 65536, 1, 65536)}},
        {"loop count beyond 16 bits", {0, 0, 65536, false}, {frame(0, 0, 1, 1, 1)}},
        {"canvas beyond 16 bits", {70000, 1, -1, false}, {frame(0, 0, 1, 1, 1)}},
    };
    // An empty vector is the only refusal signal checked here; streaming c.what names the case
    // that failed.
    for (const Case& c : cases) EXPECT_TRUE(EncodeGif(c.options, c.frames).empty()) << c.what;
}

TEST(GifEncoder, ReducesManyColoursToOneFullTableTheSameWayEveryTime) {
    EncodeFrame f;
    f.width = 64;
    f.height = 64;
    // Multiplying the index and shifting scatters its bits over the colour, giving far more than
    // 256 opaque colours.
    for (std::uint32_t i = 0; i < 64 * 64; ++i) f.pixels.push_back(0xFF000000u | (i * 2654435761u >> 8));
    // One transparent pixel forces a transparent entry, which leaves 255 table slots for colours.
    f.pixels[5] = kClear;
    const std::vector<std::uint8_t> a = EncodeGif({}, {f});
    // Guards the fixed-offset reads below: 13 header bytes, an 8-byte extension and a 10-byte
    // descriptor must all be present.
    ASSERT_GT(a.size(), 13u + 8 + 10);
    // Graphic control extension (8 bytes) then the image descriptor: a local table of 256.
    const std::size_t descriptor = 13 + 8;
    EXPECT_EQ(a[descriptor], 0x2C);
    EXPECT_EQ(a[descriptor + 9] & 0x87, 0x87);
    // 255 colours plus the transparent entry.
    EXPECT_EQ(a[13 + 3] & 1, 1);
    EXPECT_EQ(a[13 + 6], 255);
    // A second encode of the same frame must give identical bytes, so the colour reduction has no
    // hidden state or randomness.
    EXPECT_EQ(EncodeGif({}, {f}), a);
}

}  // namespace
}  // namespace zindle::media::gif
