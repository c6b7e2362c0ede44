// Loading pictures by resource id.
#include <gtest/gtest.h>

#include "media/gif/gif_encoder.h"
#include "media/picture_loader.h"
#include "support/fake_platform.h"

namespace zindle::media {
namespace {

// A valid 4×4 GIF from the project's encoder: one frame of 16 pixels, all 0xFFFF0000, on a canvas
// the size of the frame.
std::vector<std::uint8_t> RedSquare() {
    gif::EncodeFrame f;
    f.width = f.height = 4;
    f.pixels.assign(16, 0xFFFF0000u);
    gif::EncodeOptions o;
    o.canvasWidth = o.canvasHeight = 4;
    return gif::EncodeGif(o, {f});
}

// Id 201 holds a valid picture, 202 only a cut-off header, and 600 nothing. Only the success
// changes the target's picture id; both failures leave 201.
TEST(LoadGifPicture, SetsTheIdOnSuccessAndLeavesTheTargetAloneOtherwise) {
    testing::FakeResources resources;
    resources.items[{"GIF", 201}] = RedSquare();
    resources.items[{"GIF", 202}] = {'G', 'I', 'F', '8', '9', 'a', 1, 2};  // truncated
    platform::Window w("w");
    auto& target = w.Add("MJ_Image", platform::ControlKind::Image, 0);
    target.SetPicture(205);
    EXPECT_TRUE(LoadGifPicture(resources, 201, "GIF", target));
    EXPECT_EQ(target.Picture(), 201);
    EXPECT_FALSE(LoadGifPicture(resources, 600, "GIF", target));
    EXPECT_FALSE(LoadGifPicture(resources, 202, "GIF", target));
    EXPECT_EQ(target.Picture(), 201);
}

TEST(LoadGifPicture, StillPictureIsTheFirstFrameOnItsCanvas) {
    // Pixel 5 is row 1, column 1 of the 4-wide canvas, so it checks a pixel away from the first
    // row and column.
    const auto still = DecodeStill(RedSquare());
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width, 4);
    EXPECT_EQ(still->pixels.size(), 16u);
    EXPECT_EQ(still->pixels[5], 0xFFFF0000u);
}

}  // namespace
}  // namespace zindle::media
