#pragma once
// The shape of a speech bubble: every pixel of the picture whose colour differs from the
// key colour, as one rectangle per maximal run of such pixels on a row.

#include <cstdint>
#include <optional>
#include <vector>

#include "media/picture_loader.h"
#include "platform/window_model.h"

namespace zindle::chat {

// Runs of non-key pixels, row by row, left to right; a run ends with its last pixel, also
// at the right edge. Without a key the top-left pixel's colour is the key. Colours compare
// as the decoded pixels are (0xAARRGGBB).
std::vector<platform::ShapeRect> BubbleRegion(const media::StillPicture& picture,
                                              std::optional<std::uint32_t> key = std::nullopt);

}  // namespace zindle::chat
