// libFuzzer target: the decoder, the compositor and the encoder on arbitrary bytes.
//
// Whatever the input, decoding must end with either an error of one line or an image
// whose frames are consistent; composing every frame must stay on the canvas; and a
// composed canvas must encode to a GIF that decodes again to the same size. The same
// bytes, read as an LZW stream, must decode as a plain code-by-code decoder decodes them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/gif_encoder.h"
#include "media/gif/lzw.h"

namespace {

namespace gif = zindle::media::gif;

void Check(bool ok) {
    if (!ok) std::abort();
}

// LZW decoding the plain way: each code's string walked back through its prefixes onto
// a stack, then written out index by index; same stopping rules as the client's decoder.
std::size_t PlainLzwDecode(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out,
                           std::uint8_t fill) {
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    std::array<std::uint8_t, 4096> first{};
    std::array<std::uint8_t, 4097> stack{};
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int c = 0; c < clearCode; ++c) {
        suffix[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
        first[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    int prev = -1;
    std::size_t written = 0;
    std::size_t bit = 0;
    while (written < out.size()) {
        if (bit + static_cast<std::size_t>(codeSize) > data.size() * 8) break;
        int code = 0;
        for (int i = 0; i < codeSize; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == endCode) break;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code > clearCode) break;
            out[written++] = static_cast<std::uint8_t>(code);
            prev = code;
            continue;
        }
        if (code > nextCode || (code == nextCode && nextCode == 4096)) break;
        std::size_t depth = 0;
        int walk = code;
        if (code == nextCode) {
            stack[depth++] = first[static_cast<std::size_t>(prev)];
            walk = prev;
        }
        while (walk > endCode) {
            stack[depth++] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        stack[depth++] = static_cast<std::uint8_t>(walk);
        const auto head = static_cast<std::uint8_t>(walk);
        while (depth > 0 && written < out.size()) out[written++] = stack[--depth];
        if (nextCode < 4096) {
            prefix[static_cast<std::size_t>(nextCode)] = static_cast<std::uint16_t>(prev);
            suffix[static_cast<std::size_t>(nextCode)] = head;
            first[static_cast<std::size_t>(nextCode)] = first[static_cast<std::size_t>(prev)];
            if (++nextCode == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        prev = code;
    }
    for (std::size_t i = written; i < out.size(); ++i) out[i] = fill;
    return written;
}

// The input as an LZW stream: one byte for the code size (2..8), two for the number of
// indices wanted, one for the fill, the rest the codes.
void CheckLzw(std::span<const std::uint8_t> in) {
    if (in.size() < 4) return;
    const int minCodeSize = 2 + in[0] % 7;
    const std::size_t n = in[1] | static_cast<std::size_t>(in[2]) << 8;
    const std::uint8_t fill = in[3];
    const auto data = in.subspan(4);
    // Exactly as many bytes as asked for, so that a write past the end is caught.
    std::vector<std::uint8_t> fast(n);
    std::vector<std::uint8_t> plain(n);
    Check(gif::LzwDecode(data, minCodeSize, fast, fill) == PlainLzwDecode(data, minCodeSize, plain, fill));
    Check(fast == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small limits keep every run fast; the limits themselves are exercised as errors.
    gif::DecodeLimits limits;
    limits.maxCanvasPixels = std::size_t{1} << 18;
    limits.maxTotalPixels = std::size_t{1} << 20;
    CheckLzw(std::span<const std::uint8_t>(data, size));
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
