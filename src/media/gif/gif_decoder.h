#pragma once
// The project's GIF decoder: GIF87a and GIF89a bytes in memory to frames of colour
// indices, and a compositor that plays those frames onto a full-size canvas.
//
// The decoder never reads outside the bytes it is given. A file that cannot be loaded
// gives an error with a one-line reason; damage inside an image's compressed data does
// not fail the load (the frame keeps what decoded and is marked incomplete).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/gif/gif_types.h"

namespace zindle::media::gif {

struct Frame {
    // The image descriptor's rectangle, relative to the canvas.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // From the graphic control extension before the image (the delay times 10); 0 and
    // None when the image has none. Previous on the first frame reads as None.
    int delayMs = 0;
    Disposal disposal = Disposal::None;
    bool hasControl = false;       // a graphic control extension applied to this image
    int transparentIndex = -1;     // -1: no transparent colour
    bool interlaced = false;       // as stored; `indices` is always in top-down row order
    bool localTable = false;       // the palette is the image's own, not the global one
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, 2..256 entries
    std::vector<std::uint8_t> indices;   // width * height, row by row
    // The compressed data ended early or held an impossible code. Pixels not decoded are
    // the transparent index when the frame has one, else 0.
    bool incomplete = false;
};

struct Image {
    // The union of the frames: the largest left + width and top + height.
    int canvasWidth = 0;
    int canvasHeight = 0;
    // The header's logical screen size (informational; the canvas does not use it).
    int screenWidth = 0;
    int screenHeight = 0;
    // The NETSCAPE2.0 count (0 = forever); -1 when the file has no such extension.
    int loops = -1;
    std::vector<Frame> frames;
};

struct DecodeLimits {
    // Larger images are refused instead of allocating without bound on hostile input.
    std::size_t maxCanvasPixels = std::size_t{1} << 24;
    std::size_t maxTotalPixels = std::size_t{1} << 27;  // summed over all frames
    // Each frame carries its own copy of its colour table, so a file of many tiny frames
    // would otherwise cost far more memory than its size.
    std::size_t maxFrames = 10000;
};

struct DecodeResult {
    Image image;
    std::string error;  // empty on success; otherwise one line saying why
    bool Ok() const { return error.empty(); }
};

// Loads a whole GIF. Fails when the signature is not "GIF87a"/"GIF89a" (letters in any
// case), the data ends before the trailer's place is reached inside a block, an image
// has no colour table, there is no frame, every frame is empty, an image's LZW code size
// is outside 2..8, or the limits are exceeded. An unknown block introducer ends the file
// as the trailer would.
DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

// Plays an image's frames onto a canvas of its size, honouring disposal, and gives each
// composed picture as canvasWidth * canvasHeight pixels 0xAARRGGBB (alpha 0 or 255; a
// transparent pixel is 0). Frames are shown in any order the caller chooses: showing
// frame 0 starts afresh, and every frame's disposal is applied when the next one is shown.
class Compositor {
public:
    // Keeps a reference: `image` must outlive the compositor and stay unchanged.
    explicit Compositor(const Image& image);

    // Composes frame `index` as the next frame shown and returns the canvas.
    const std::vector<std::uint32_t>& Show(std::size_t index);
    // The canvas as last composed (empty before the first Show).
    const std::vector<std::uint32_t>& Canvas() const { return canvas_; }
    // Back to nothing shown.
    void Reset();

    // Whether areas no frame covers (and transparent pixels) show through. Without a
    // mask the canvas is opaque, black where nothing was drawn.
    bool Masked() const { return masked_; }

private:
    void Dispose();

    const Image& image_;
    bool masked_ = false;
    std::vector<std::uint32_t> canvas_;
    std::vector<std::uint32_t> saved_;  // area under a Previous frame
    std::ptrdiff_t shown_ = -1;         // frame whose disposal is pending
};

// Whether composing `image` needs a transparency mask: one frame alone, every frame
// cleared after showing, a frame restoring or clearing its area, a transparent first
// frame, or a transparent frame when the first frame leaves part of the canvas uncovered.
bool NeedsMask(const Image& image);

}  // namespace zindle::media::gif
