// libFuzzer target: the decoder, the compositor and the encoder on arbitrary bytes.
//
// Whatever the input, decoding must end with either an error of one line or an image
// whose frames are consistent; composing every frame must stay on the canvas; and a
// composed canvas must encode to a GIF that decodes again to the same size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/gif_encoder.h"

namespace {

namespace gif = zindle::media::gif;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small limits keep every run fast; the limits themselves are exercised as errors.
    gif::DecodeLimits limits;
    limits.maxCanvasPixels = std::size_t{1} << 18;
    limits.maxTotalPixels = std::size_t{1} << 20;
    const gif::DecodeResult r = gif::Decode(std::span<const std::uint8_t>(data, size), limits);
    if (!r.Ok()) {
        Check(r.error.find('\n') == std::string::npos);
        Check(r.image.frames.empty());
        return 0;
    }
    const gif::Image& img = r.image;
    Check(!img.frames.empty());
    Check(img.canvasWidth > 0 && img.canvasHeight > 0);
    Check(img.loops >= -1 && img.loops <= 0xFFFF);
    for (const gif::Frame& f : img.frames) {
        Check(f.left + f.width <= img.canvasWidth && f.top + f.height <= img.canvasHeight);
        Check(f.indices.size() == static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
        Check(f.palette.size() >= 2 && f.palette.size() <= 256);
        Check(static_cast<int>(f.disposal) >= 0 && static_cast<int>(f.disposal) <= 3);
        Check(f.transparentIndex >= -1 && f.transparentIndex <= 255);
    }

    gif::Compositor comp(img);
    const std::size_t pixels = static_cast<std::size_t>(img.canvasWidth) * static_cast<std::size_t>(img.canvasHeight);
    for (std::size_t i = 0; i < img.frames.size(); ++i) {
        const std::vector<std::uint32_t>& canvas = comp.Show(i);
        Check(canvas.size() == pixels);
        if (i < 2 && pixels <= 4096) {
            for (const std::uint32_t p : canvas) Check((p >> 24) == 0 || (p >> 24) == 0xFF);
            gif::EncodeFrame e;
            e.width = img.canvasWidth;
            e.height = img.canvasHeight;
            e.pixels = canvas;
            const std::vector<std::uint8_t> again = gif::EncodeGif({}, {e});
            const gif::DecodeResult back = gif::Decode(again, limits);
            Check(back.Ok());
            Check(back.image.canvasWidth == img.canvasWidth && back.image.canvasHeight == img.canvasHeight);
        }
    }
    // Starting again from frame 1 must be possible at any point.
    comp.Show(0);
    return 0;
}
