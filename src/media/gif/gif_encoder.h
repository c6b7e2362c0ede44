#pragma once
// The project's GIF encoder: RGBA frames in, GIF89a bytes out. Deterministic: the same
// frames always give the same bytes.

#include <cstdint>
#include <vector>

#include "media/gif/gif_types.h"

namespace zindle::media::gif {

struct EncodeFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // width * height pixels, row by row, each 0xAARRGGBB; alpha below 128 is transparent.
    std::vector<std::uint32_t> pixels;
    int delayMs = 0;  // written in hundredths of a second
    Disposal disposal = Disposal::None;
};

struct EncodeOptions {
    int canvasWidth = 0;
    int canvasHeight = 0;
    // NETSCAPE2.0 loop count: -1 writes no loop extension, 0 loops forever.
    int loops = -1;
    bool interlace = false;
};

// Each frame gets its own colour table of at most 256 entries (one kept for transparency
// when the frame has transparent pixels); frames with more colours are reduced with a
// deterministic median cut.
//
// A canvas width or height of 0 takes the union of the frames. Input that cannot be
// written as a GIF (no frames, a frame whose pixel count is not width * height, an empty
// or negative rectangle, sizes, positions or a loop count beyond 16 bits) gives an empty
// result rather than a damaged file.
std::vector<std::uint8_t> EncodeGif(const EncodeOptions& options, const std::vector<EncodeFrame>& frames);

}  // namespace zindle::media::gif
