/*
 * Decodes GIF bytes into a still picture of frame 0, sized to the canvas; LoadGifPicture uses that
 * decode only as a check before giving the resource id to a control.
 */
#include "media/picture_loader.h"

#include "media/gif/gif_decoder.h"

namespace zindle::media {

std::optional<StillPicture> DecodeStill(std::span<const std::uint8_t> gif) {
    const auto result = gif::Decode(gif);
    if (!result.Ok()) return std::nullopt;
    gif::Compositor compositor(result.image);
    StillPicture still;
    still.width = result.image.canvasWidth;
    still.height = result.image.canvasHeight;
    still.pixels = compositor.Show(0);
    return still;
}

bool LoadGifPicture(const platform::Resources& resources, int id, const std::string& type, platform::Control& target) {
    const auto bytes = resources.Load(type, id);
    // The decoded pixels are dropped; a missing or undecodable resource leaves the control
    // unchanged.
    if (!bytes || !DecodeStill(*bytes)) return false;
    target.SetPicture(id);
    return true;
}

}  // namespace zindle::media
