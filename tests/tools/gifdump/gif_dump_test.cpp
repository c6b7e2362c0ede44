/*
 * Builds a two-frame GIF in memory and decodes it. It checks that the dump composes each frame, in
 * order, into RGBA bytes of the full picture, and writes a JSON summary naming one .rgba file per
 * frame with its delay, disposal and placement.
 */
#include "gifdump/gif_dump.h"

#include <gtest/gtest.h>

#include <vector>

#include "gif_test_support.h"

namespace zindle::media::gif {
namespace {

using testing::GifBytes;

TEST(GifDump, WritesComposedRgbaAndTheSummary) {
    // Frame 1 red|green and cleared afterwards; frame 2 paints blue on the right only.
    const auto bytes = GifBytes("GIF89a", 9, 9, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})
                           .Loops(4)
                           .Control(2, 12)
                           .Image(0, 0, 2, 1, {1, 2})
                           .Control(1, 3)
                           .Image(1, 0, 1, 1, {3})
                           .Done();
    const DecodeResult r = Decode(bytes);
    ASSERT_TRUE(r.Ok()) << r.error;

    std::vector<std::vector<std::uint8_t>> frames;
    ForEachComposedFrame(r.image, [&](std::size_t i, std::span<const std::uint8_t> rgba) {
        EXPECT_EQ(i, frames.size());
        frames.emplace_back(rgba.begin(), rgba.end());
    });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
    // Frame 1's disposal 2 clears its area before frame 2, which covers only the right pixel, so
    // the left pixel is 0,0,0,0.
    EXPECT_EQ(frames[1], (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 255, 255}));

    // GIF delays count hundredths of a second: 12 becomes 120 ms and 3 becomes 30 ms.
    EXPECT_EQ(FramesJson(r.image),
              "{\"width\":2,\"height\":1,\"loops\":4,\"frames\":["
              "{\"file\":\"frame-1.rgba\",\"delay_ms\":120,\"disposal\":2,\"left\":0,\"top\":0,\"frame_width\":2,\"frame_height\":1},"
              "{\"file\":\"frame-2.rgba\",\"delay_ms\":30,\"disposal\":1,\"left\":1,\"top\":0,\"frame_width\":1,\"frame_height\":1}]}\n");
}

}  // namespace
}  // namespace zindle::media::gif
