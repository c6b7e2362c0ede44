#pragma once
// A decoded GIF as plain files: each composed frame as raw RGBA bytes and a JSON summary.
// Used by the gifdump tool and by tests that compare pictures byte for byte.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "media/gif/gif_decoder.h"

namespace zindle::media::gif {

// "frame-1.rgba", "frame-2.rgba", ...: frames are numbered from 1.
std::string FrameFileName(std::size_t index);

// Composes the frames in order and hands each over as canvasWidth * canvasHeight pixels
// of 8-bit R, G, B, A (a transparent pixel is 0, 0, 0, 0).
void ForEachComposedFrame(const Image& image,
                          const std::function<void(std::size_t index, std::span<const std::uint8_t> rgba)>& sink);

// {"width":W,"height":H,"loops":L,"frames":[{"file":"frame-1.rgba","delay_ms":D,
// "disposal":N,"left":X,"top":Y,"frame_width":FW,"frame_height":FH},...]}; loops is the
// NETSCAPE2.0 count (0 forever), -1 when the file has none.
std::string FramesJson(const Image& image);

}  // namespace zindle::media::gif
