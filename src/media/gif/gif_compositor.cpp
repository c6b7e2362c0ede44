// The compositor declared beside the decoder: frames of colour indices played onto a
// canvas of 0xAARRGGBB pixels.

#include <algorithm>
#include <array>
#include <cstring>

#include "media/gif/gif_decoder.h"

namespace zindle::media::gif {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A frame's colour table as canvas pixels, all 256 indices: one past the table's end
// shows black.
using Lut = std::array<std::uint32_t, 256>;

void FillLut(const Frame& f, Lut& lut) {
    const std::size_t n = std::min(f.palette.size(), lut.size());
    for (std::size_t i = 0; i < n; ++i) lut[i] = kOpaque | f.palette[i];
    for (std::size_t i = n; i < lut.size(); ++i) lut[i] = kOpaque;
}

// Four at a time, which the compiler turns into one vector store.
void FillPixels(std::uint32_t* p, std::size_t n, std::uint32_t v) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        p[i] = v;
        p[i + 1] = v;
        p[i + 2] = v;
        p[i + 3] = v;
    }
    for (; i < n; ++i) p[i] = v;
}

void PaintOpaque(const std::uint8_t* src, std::uint32_t* dst, std::size_t n, const Lut& lut) {
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        dst[x] = lut[src[x]];
        dst[x + 1] = lut[src[x + 1]];
        dst[x + 2] = lut[src[x + 2]];
        dst[x + 3] = lut[src[x + 3]];
        dst[x + 4] = lut[src[x + 4]];
        dst[x + 5] = lut[src[x + 5]];
        dst[x + 6] = lut[src[x + 6]];
        dst[x + 7] = lut[src[x + 7]];
    }
    for (; x < n; ++x) dst[x] = lut[src[x]];
}

// Pixels of the transparent index leave the canvas as it is. Eight indices are tested
// at once: transparent areas come in runs, and so do opaque ones.
void PaintKeyed(const std::uint8_t* src, std::uint32_t* dst, std::size_t n, const Lut& lut, std::uint8_t key) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t keys = kOnes * key;
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t v;
        std::memcpy(&v, src + x, 8);
        const std::uint64_t diff = v ^ keys;  // a zero byte where a pixel is transparent
        if (diff == 0) continue;
        if (((diff - kOnes) & ~diff & kHighs) == 0) {
            PaintOpaque(src + x, dst + x, 8, lut);
            continue;
        }
        for (std::size_t k = x; k < x + 8; ++k) {
            if (src[k] != key) dst[k] = lut[src[k]];
        }
    }
    for (; x < n; ++x) {
        if (src[x] != key) dst[x] = lut[src[x]];
    }
}

}  // namespace

bool NeedsMask(const Image& image) {
    const auto& fr = image.frames;
    if (fr.size() <= 1) return true;
    // Covers "every frame drawn alone" (all cleared after showing) as well.
    for (const Frame& f : fr) {
        if (f.disposal == Disposal::Background || f.disposal == Disposal::Previous) return true;
    }
    const Frame& first = fr.front();
    if (first.transparentIndex >= 0) return true;
    const bool firstCovers = first.left == 0 && first.top == 0 && first.width == image.canvasWidth &&
                             first.height == image.canvasHeight;
    if (!firstCovers) {
        for (const Frame& f : fr) {
            if (f.transparentIndex >= 0) return true;
        }
    }
    return false;
}

Compositor::Compositor(const Image& image) : image_(image), masked_(NeedsMask(image)) {}

void Compositor::Reset() {
    canvas_.clear();
    saved_.clear();
    shown_ = -1;
}

void Compositor::Dispose() {
    if (shown_ < 0) return;
    const Frame& f = image_.frames[static_cast<std::size_t>(shown_)];
    const auto cw = static_cast<std::size_t>(image_.canvasWidth);
    const auto w = static_cast<std::size_t>(f.width);
    std::uint32_t* at = canvas_.data() + static_cast<std::size_t>(f.top) * cw + static_cast<std::size_t>(f.left);
    if (f.disposal == Disposal::Background) {
        const std::uint32_t blank = masked_ ? 0x00000000u : kOpaque;
        for (int y = 0; y < f.height; ++y, at += cw) FillPixels(at, w, blank);
    } else if (f.disposal == Disposal::Previous && !saved_.empty()) {
        const std::uint32_t* from = saved_.data();
        for (int y = 0; y < f.height; ++y, at += cw, from += w) std::copy_n(from, w, at);
    }
    saved_.clear();
    shown_ = -1;
}

const std::vector<std::uint32_t>& Compositor::Show(std::size_t index) {
    if (index >= image_.frames.size()) return canvas_;
    const auto cw = static_cast<std::size_t>(image_.canvasWidth);
    const auto ch = static_cast<std::size_t>(image_.canvasHeight);
    const Frame& f = image_.frames[index];
    if (index == 0 || canvas_.size() != cw * ch) {
        const std::uint32_t blank = masked_ ? 0x00000000u : kOpaque;
        if (canvas_.size() != cw * ch) {
            canvas_.assign(cw * ch, blank);
        } else if (f.transparentIndex >= 0 || f.width != image_.canvasWidth || f.height != image_.canvasHeight) {
            FillPixels(canvas_.data(), canvas_.size(), blank);
        }  // else the frame paints every pixel
        saved_.clear();
        shown_ = -1;
    } else {
        Dispose();
    }
    const auto w = static_cast<std::size_t>(f.width);
    const auto h = static_cast<std::size_t>(f.height);
    std::uint32_t* at = canvas_.data() + static_cast<std::size_t>(f.top) * cw + static_cast<std::size_t>(f.left);
    if (f.disposal == Disposal::Previous) {
        saved_.clear();
        saved_.reserve(w * h);
        const std::uint32_t* row = at;
        for (std::size_t y = 0; y < h; ++y, row += cw) saved_.insert(saved_.end(), row, row + w);
    }
    Lut lut;
    FillLut(f, lut);
    // A frame as wide as the canvas is one run of pixels.
    const std::size_t runs = w == cw ? 1 : h;
    const std::size_t run = w == cw ? w * h : w;
    const std::uint8_t* src = f.indices.data();
    for (std::size_t r = 0; r < runs; ++r, src += run, at += cw) {
        if (f.transparentIndex >= 0) {
            PaintKeyed(src, at, run, lut, static_cast<std::uint8_t>(f.transparentIndex));
        } else {
            PaintOpaque(src, at, run, lut);
        }
    }
    shown_ = static_cast<std::ptrdiff_t>(index);
    return canvas_;
}

}  // namespace zindle::media::gif
