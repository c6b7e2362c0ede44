#pragma once
// Pictures from the program's resources, decoded from memory with the project's own GIF
// decoder; no file is written on the way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/window_model.h"

namespace zindle::media {

// The first frame of a GIF, composed on its canvas: 0xAARRGGBB, alpha 0 or 255.
struct StillPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
std::optional<StillPicture> DecodeStill(std::span<const std::uint8_t> gif);

// Puts resource `id` of `type` ("GIF") on the control. False, with the control left as it
// was, when there is no such resource or it does not decode.
bool LoadGifPicture(const platform::Resources& resources, int id, const std::string& type, platform::Control& target);

}  // namespace zindle::media
