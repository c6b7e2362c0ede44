/*
 * Turns a decoded picture into a window shape: each row is scanned left to right, and every run of
 * pixels whose colour is not the key becomes one rectangle one pixel high.
 */
#include "chat/bubble_region.h"

namespace zindle::chat {

std::vector<platform::ShapeRect> BubbleRegion(const media::StillPicture& picture, std::optional<std::uint32_t> key) {
    std::vector<platform::ShapeRect> rects;
    const int w = picture.width;
    const int h = picture.height;
    // A picture with no area, or with fewer pixels than width times height, gives no rectangles,
    // so the lookups below stay inside the buffer.
    if (w <= 0 || h <= 0 || picture.pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return rects;
    }
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; };
    const std::uint32_t keyColour = key.value_or(at(0, 0));
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            if (at(x, y) == keyColour) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < w && at(x, y) != keyColour) ++x;
            // Example: on row 3 of width 5, key pixels at x 0 and 1 and others at 2 to 4 give {2,
            // 3, 3, 1}; the inner loop stopping at w closes the run at the right edge.
            rects.push_back({first, y, x - first, 1});
        }
    }
    return rects;
}

}  // namespace zindle::chat
