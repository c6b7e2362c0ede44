/*
 * Turns frames of 0xAARRGGBB pixels into a GIF89a byte stream, or returns an empty vector when
 * Valid rejects the options or frames. Index reduces each frame to a palette of at most 256
 * colours: exact when the colours fit, otherwise chosen by MedianCut. Pixels with alpha below 128
 * go to one extra transparent entry. EncodeGif writes the header with no global table, an optional
 * NETSCAPE2.0 loop extension, and then for each frame a graphic control extension, an image
 * descriptor with its local table and the LZW data in sub-blocks. The trailer ends the stream.
 */
#include "media/gif/gif_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

// Widths, heights and offsets are written as 16-bit fields, so nothing larger can be stored.
constexpr int kMaxDimension = 0xFFFF;

// Keeps the low 8 bits. PutLe16 calls it for the low byte and then the high byte, so 320 is
// written as 0x40 0x01.
void PutByte(std::vector<std::uint8_t>& out, int v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }

void PutLe16(std::vector<std::uint8_t>& out, int v) {
    PutByte(out, v);
    PutByte(out, v >> 8);
}

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0x00FFFFFFu; }
// Alpha below 128 counts as transparent and 128 or above as opaque; the colour bits of a
// transparent pixel are ignored.
bool Transparent(std::uint32_t argb) { return (argb >> 24) < 128; }

// Channel 0 is red, 1 is green and 2 is blue: for 0x123456, channel 1 shifts by 8 and gives 0x34.
int Channel(std::uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

// One distinct colour of a frame and how many pixels use it.
struct ColourCount {
    std::uint32_t rgb;
    std::uint64_t count;
};

// A box of the median cut: a run [begin, end) of the colour list.
struct Box {
    std::size_t begin;
    std::size_t end;
};

struct BoxRange {
    int channel;  // widest channel
    int extent;   // its max - min
};

// Finds the per-channel minimum and maximum over the box and returns the channel with the largest
// spread. The strict > keeps the lower channel on ties, so red beats green at equal extent.
BoxRange Range(const std::vector<ColourCount>& colours, const Box& box) {
    std::array<int, 3> lo{255, 255, 255};
    std::array<int, 3> hi{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], Channel(colours[i].rgb, c));
            hi[c] = std::max(hi[c], Channel(colours[i].rgb, c));
        }
    }
    BoxRange best{0, hi[0] - lo[0]};
    for (int c = 1; c < 3; ++c) {
        if (hi[c] - lo[c] > best.extent) best = {c, hi[c] - lo[c]};
    }
    return best;
}

// Reduces `colours` to at most `limit` representatives. Returns the palette and, through
// `boxOf`, which palette entry each distinct colour maps to. Deterministic: every choice
// is ordered by colour value, never by memory layout.
std::vector<std::uint32_t> MedianCut(std::vector<ColourCount>& colours, std::size_t limit,
                                     std::unordered_map<std::uint32_t, int>& boxOf) {
    // Sorting by value first makes the result independent of the hash-map order in which the
    // colours were collected.
    std::sort(colours.begin(), colours.end(), [](const ColourCount& a, const ColourCount& b) { return a.rgb < b.rgb; });
    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < limit) {
        // Split the box with the widest channel; the first such box on ties.
        std::size_t pick = boxes.size();
        BoxRange pickRange{0, 0};
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            const BoxRange r = Range(colours, boxes[b]);
            // The first box holding two or more colours is taken even at extent 0, so splitting
            // goes on until there are limit boxes or every box holds one colour.
            if (pick == boxes.size() || r.extent > pickRange.extent) {
                pick = b;
                pickRange = r;
            }
        }
        if (pick == boxes.size()) break;  // every box holds one colour
        Box& box = boxes[pick];
        const int ch = pickRange.channel;
        // Sorts only this box, along the chosen channel, and breaks ties by the full colour value
        // to stay deterministic.
        std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [ch](const ColourCount& a, const ColourCount& b) {
                      const int ca = Channel(a.rgb, ch);
                      const int cb = Channel(b.rgb, ch);
                      return ca != cb ? ca < cb : a.rgb < b.rgb;
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
        // Weighted median, keeping at least one colour on each side.
        std::uint64_t seen = 0;
        std::size_t cut = box.begin + 1;
        // The loop stops before the last colour, so the upper side always keeps at least one. For
        // counts 5, 1, 1, 1 (total 8), seen is 5 after the first colour, 5 * 2 >= 8, so cut is
        // begin + 1 and the two boxes hold one and three colours.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            seen += colours[i].count;
            cut = i + 1;
            if (seen * 2 >= total) break;
        }
        const Box upper{cut, box.end};
        // The box is shrunk before push_back, because push_back may reallocate and invalidate the
        // reference.
        box.end = cut;
        boxes.push_back(upper);
    }
    std::vector<std::uint32_t> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) {
        std::array<std::uint64_t, 3> sum{0, 0, 0};
        std::uint64_t n = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(Channel(colours[i].rgb, c)) * colours[i].count;
            n += colours[i].count;
        }
        std::uint32_t rgb = 0;
        // Each channel is the count-weighted mean, rounded half up: values 10 (1 pixel) and 20 (3
        // pixels) give (70 + 2) / 4 = 18. n is nonzero because every box holds at least one
        // colour, and each colour's count is at least 1.
        for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | static_cast<std::uint32_t>((sum[c] + n / 2) / n);
        // Every distinct colour in the box maps to the box's index, which is also its palette
        // position.
        for (std::size_t i = box.begin; i < box.end; ++i) boxOf[colours[i].rgb] = static_cast<int>(palette.size());
        palette.push_back(rgb);
    }
    return palette;
}

struct IndexedFrame {
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    int transparentIndex = -1;
    std::vector<std::uint8_t> indices;   // row by row
};

IndexedFrame Index(const EncodeFrame& f) {
    IndexedFrame out;
    std::unordered_map<std::uint32_t, int> slot;  // colour -> position in `colours`
    std::vector<ColourCount> colours;
    bool anyTransparent = false;
    for (const std::uint32_t p : f.pixels) {
        if (Transparent(p)) {
            anyTransparent = true;
            continue;
        }
        // On first sight each opaque colour gets its place in colours; the count is then
        // incremented for every pixel, including that first one.
        const auto [it, added] = slot.try_emplace(Rgb(p), static_cast<int>(colours.size()));
        if (added) colours.push_back({Rgb(p), 0});
        ++colours[static_cast<std::size_t>(it->second)].count;
    }
    // With transparency, one slot is kept free for the transparent entry, so the table never
    // exceeds 256 entries.
    const std::size_t limit = anyTransparent ? 255 : 256;
    std::unordered_map<std::uint32_t, int> entry;
    if (colours.size() <= limit) {
        // Few enough colours: keep them exactly, in order of first use.
        for (const ColourCount& c : colours) {
            entry[c.rgb] = static_cast<int>(out.palette.size());
            out.palette.push_back(c.rgb);
        }
    } else {
        out.palette = MedianCut(colours, limit, entry);
    }
    if (anyTransparent) {
        // The transparent entry is always last, with colour 0, and its index is the one written
        // for every transparent pixel.
        out.transparentIndex = static_cast<int>(out.palette.size());
        out.palette.push_back(0);
    }
    // Keeps at least one entry so that the local table is never empty.
    if (out.palette.empty()) out.palette.push_back(0);
    out.indices.reserve(f.pixels.size());
    for (const std::uint32_t p : f.pixels) {
        // entry holds every opaque colour from either branch, so each lookup finds an existing
        // index.
        out.indices.push_back(static_cast<std::uint8_t>(Transparent(p) ? out.transparentIndex : entry[Rgb(p)]));
    }
    return out;
}

// Bits per entry of the smallest table of 2^n (n >= 1) entries holding `count` colours.
int TableBits(std::size_t count) {
    int bits = 1;
    while ((std::size_t{1} << bits) < count) ++bits;
    return bits;
}

std::vector<std::uint8_t> InterlacedOrder(const std::vector<std::uint8_t>& indices, int width, int height) {
    std::vector<std::uint8_t> out;
    out.reserve(indices.size());
    // These are the four interlace passes as start row and step; height 5 gives rows 0, 4, 2, 1,
    // 3. The decoder's StoredRow maps rows back from this order.
    constexpr std::array<std::array<int, 2>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < height; y += step) {
            const auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * width;
            out.insert(out.end(), row, row + width);
        }
    }
    return out;
}

bool Valid(const EncodeOptions& options, const std::vector<EncodeFrame>& frames) {
    if (frames.empty()) return false;
    if (options.canvasWidth < 0 || options.canvasWidth > kMaxDimension) return false;
    if (options.canvasHeight < 0 || options.canvasHeight > kMaxDimension) return false;
    // A value of -1 means no loop extension; any other count must fit the 16-bit field.
    if (options.loops < -1 || options.loops > 0xFFFF) return false;
    for (const EncodeFrame& f : frames) {
        if (f.left < 0 || f.top < 0 || f.left > kMaxDimension || f.top > kMaxDimension) return false;
        if (f.width < 1 || f.height < 1 || f.width > kMaxDimension || f.height > kMaxDimension) return false;
        // Every frame needs exactly width * height pixels, because Index and InterlacedOrder read
        // rows from that layout.
        if (f.pixels.size() != static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height)) return false;
        const int d = static_cast<int>(f.disposal);
        // Disposal must fit the 0..3 range that is shifted into the control extension's packed
        // byte.
        if (d < 0 || d > 3) return false;
    }
    return true;
}

int Hundredths(int ms) {
    if (ms <= 0) return 0;
    // Rounds to the nearest hundredth (104 ms gives 10, 105 ms gives 11) and clamps longer delays
    // to the 16-bit field.
    return std::min((ms + 5) / 10, 0xFFFF);
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const EncodeOptions& options, const std::vector<EncodeFrame>& frames) {
    if (!Valid(options, frames)) return {};

    int canvasW = options.canvasWidth;
    int canvasH = options.canvasHeight;
    // Only a zero dimension is replaced; a nonzero one is kept as given even if frames extend past
    // it.
    if (canvasW == 0 || canvasH == 0) {
        // No canvas given: the union of the frames.
        int w = 0;
        int h = 0;
        for (const EncodeFrame& f : frames) {
            w = std::max(w, f.left + f.width);
            h = std::max(h, f.top + f.height);
        }
        // left + width can reach 131070, so the union is clamped to what the header can hold.
        if (canvasW == 0) canvasW = std::min(w, kMaxDimension);
        if (canvasH == 0) canvasH = std::min(h, kMaxDimension);
    }

    std::vector<std::uint8_t> out;
    for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    PutLe16(out, canvasW);
    PutLe16(out, canvasH);
    PutByte(out, 0x70);  // no global table; 8 bits of colour resolution
    PutByte(out, 0);     // background index
    PutByte(out, 0);     // no aspect ratio

    // The application extension is the label, an 11-byte identifier block, a 3-byte sub-block
    // holding 1 and the little-endian loop count, and then the terminator.
    if (options.loops >= 0) {
        PutByte(out, 0x21);
        PutByte(out, 0xFF);
        PutByte(out, 11);
        for (const char c : std::string_view("NETSCAPE2.0")) out.push_back(static_cast<std::uint8_t>(c));
        PutByte(out, 3);
        PutByte(out, 1);
        PutLe16(out, options.loops);
        PutByte(out, 0);
    }

    for (const EncodeFrame& f : frames) {
        const IndexedFrame indexed = Index(f);

        PutByte(out, 0x21);
        PutByte(out, 0xF9);
        PutByte(out, 4);
        // The packed byte holds disposal in bits 2 to 4 and the transparent flag in bit 0; every
        // other bit stays 0.
        PutByte(out, (static_cast<int>(f.disposal) << 2) | (indexed.transparentIndex >= 0 ? 1 : 0));
        PutLe16(out, Hundredths(f.delayMs));
        // Without transparency the index byte is written as 0, and the clear flag marks it as
        // unused.
        PutByte(out, indexed.transparentIndex >= 0 ? indexed.transparentIndex : 0);
        PutByte(out, 0);

        const int bits = TableBits(indexed.palette.size());
        PutByte(out, 0x2C);
        PutLe16(out, f.left);
        PutLe16(out, f.top);
        PutLe16(out, f.width);
        PutLe16(out, f.height);
        // Bit 7 flags the local table, and the size field holds bits - 1 because a table has
        // 2^(field + 1) entries.
        PutByte(out, 0x80 | (options.interlace ? 0x40 : 0) | (bits - 1));
        for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
            // Entries beyond the palette pad the table to its power-of-two size with black.
            const std::uint32_t rgb = i < indexed.palette.size() ? indexed.palette[i] : 0;
            PutByte(out, static_cast<int>(rgb >> 16));
            PutByte(out, static_cast<int>(rgb >> 8));
            PutByte(out, static_cast<int>(rgb));
        }

        // The minimum code size is at least 2, so a 2-entry table still uses 2; the decoder
        // rejects anything below 2.
        const int minCodeSize = std::max(2, bits);
        PutByte(out, minCodeSize);
        const std::vector<std::uint8_t> codes = options.interlace
            ? LzwEncode(InterlacedOrder(indexed.indices, f.width, f.height), minCodeSize)
            : LzwEncode(indexed.indices, minCodeSize);
        // Sub-blocks hold at most 255 bytes, so 600 code bytes go out as 255, 255 and 90, each
        // after its size byte, followed by the 0 terminator.
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
            PutByte(out, static_cast<int>(n));
            out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                       codes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        PutByte(out, 0);
    }
    // 0x3B is the trailer that ends the stream.
    PutByte(out, 0x3B);
    return out;
}

}  // namespace zindle::media::gif
