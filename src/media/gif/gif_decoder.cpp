#include "media/gif/gif_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kControlLabel = 0xF9;
constexpr std::uint8_t kApplicationLabel = 0xFF;

// Thrown inside the parser when a read would pass the end; turned into the error.
struct EndOfData {};

// Bounds-checked reading: every read either stays inside the bytes or throws.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t Byte() {
        if (pos_ >= bytes_.size()) throw EndOfData{};
        return bytes_[pos_++];
    }
    int Le16() {
        const int lo = Byte();
        return lo | (Byte() << 8);
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        if (n > bytes_.size() - pos_) throw EndOfData{};
        const auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // Skips a run of sub-blocks up to and including its empty terminator.
    void SkipSubBlocks() {
        for (std::size_t n = Byte(); n != 0; n = Byte()) Take(n);
    }
    std::size_t Pos() const { return pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

std::vector<std::uint32_t> ReadTable(Reader& r, int sizeBits) {
    const std::size_t n = std::size_t{2} << sizeBits;
    const auto raw = r.Take(n * 3);
    std::vector<std::uint32_t> table(n);
    for (std::size_t i = 0; i < n; ++i) {
        table[i] = static_cast<std::uint32_t>(raw[3 * i]) << 16 | static_cast<std::uint32_t>(raw[3 * i + 1]) << 8 |
                   raw[3 * i + 2];
    }
    return table;
}

bool SignatureOk(std::span<const std::uint8_t> b) {
    if (b.size() < 6) return false;
    std::string sig;
    for (int i = 0; i < 6; ++i) sig.push_back(static_cast<char>(std::tolower(b[static_cast<std::size_t>(i)])));
    return sig == "gif89a" || sig == "gif87a";
}

// Interlaced images store rows 0, 8, 16.. then 4, 12.. then 2, 6.. then the odd rows.
void Deinterlace(Frame& f) {
    std::vector<std::uint8_t> rows(f.indices.size());
    const auto w = static_cast<std::size_t>(f.width);
    std::size_t src = 0;
    constexpr std::array<std::array<int, 2>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes) {
        for (int y = start; y < f.height; y += step) {
            std::copy_n(f.indices.begin() + static_cast<std::ptrdiff_t>(src), w,
                        rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * w));
            src += w;
        }
    }
    f.indices = std::move(rows);
}

struct PendingControl {
    bool present = false;
    int delayMs = 0;
    int disposal = 0;
    int transparentIndex = -1;
};

class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) : r_(bytes), limits_(limits) {}

    DecodeResult Run() {
        DecodeResult out;
        try {
            Parse(out);
        } catch (const EndOfData&) {
            out.error = "the data ends inside the block read at byte " + std::to_string(r_.Pos()) + ", before the trailer";
        }
        if (!out.error.empty()) out.image = Image{};
        return out;
    }

private:
    void Parse(DecodeResult& out) {
        Image& img = out.image;
        r_.Take(6);  // the signature, checked by the caller
        img.screenWidth = r_.Le16();
        img.screenHeight = r_.Le16();
        const std::uint8_t packed = r_.Byte();
        r_.Byte();  // background colour index: the canvas starts black/transparent
        r_.Byte();  // pixel aspect ratio
        if (packed & 0x80) global_ = ReadTable(r_, packed & 0x07);

        for (;;) {
            const std::uint8_t intro = r_.Byte();
            if (intro == 0x00) continue;
            if (intro == kExtension) {
                Extension(img);
            } else if (intro == kImage) {
                if (!ImageBlock(img, out.error)) return;
            } else {
                break;  // the trailer (0x3B), or a byte that cannot start a block: the file ends here
            }
        }
        if (img.frames.empty()) {
            out.error = "no image in the file";
            return;
        }
        for (const Frame& f : img.frames) {
            img.canvasWidth = std::max(img.canvasWidth, f.left + f.width);
            img.canvasHeight = std::max(img.canvasHeight, f.top + f.height);
        }
        if (img.canvasWidth == 0 || img.canvasHeight == 0) {
            out.error = "every image is empty";
            return;
        }
    }

    void Extension(Image& img) {
        const std::uint8_t label = r_.Byte();
        if (label == kControlLabel) {
            const std::size_t n = r_.Byte();
            if (n >= 4) {
                const auto b = r_.Take(n);
                pending_.present = true;
                pending_.disposal = (b[0] >> 2) & 0x03;
                pending_.delayMs = (b[1] | (b[2] << 8)) * 10;
                pending_.transparentIndex = (b[0] & 0x01) ? b[3] : -1;
                r_.SkipSubBlocks();
            } else {
                // Too short to hold the fields: ignored like an unknown extension.
                if (n != 0) {
                    r_.Take(n);
                    r_.SkipSubBlocks();
                }
            }
            return;
        }
        if (label == kApplicationLabel) {
            const std::size_t n = r_.Byte();
            if (n == 0) return;
            const auto id = r_.Take(n);
            std::string name;
            for (const std::uint8_t c : id) name.push_back(static_cast<char>(std::toupper(c)));
            if (name == "NETSCAPE2.0") {
                const std::size_t m = r_.Byte();
                if (m == 0) return;
                const auto data = r_.Take(m);
                if (m == 3) img.loops = data[1] | (data[2] << 8);
            }
            r_.SkipSubBlocks();
            return;
        }
        r_.SkipSubBlocks();  // comments, plain text and anything unknown
    }

    bool ImageBlock(Image& img, std::string& error) {
        Frame f;
        f.left = r_.Le16();
        f.top = r_.Le16();
        f.width = r_.Le16();
        f.height = r_.Le16();
        const std::uint8_t packed = r_.Byte();
        f.interlaced = (packed & 0x40) != 0;
        if (packed & 0x80) {
            f.palette = ReadTable(r_, packed & 0x07);
            f.localTable = true;
        } else if (global_.empty()) {
            error = "image " + std::to_string(img.frames.size() + 1) + " has no colour table";
            return false;
        } else {
            f.palette = global_;
        }
        if (pending_.present) {
            f.hasControl = true;
            f.delayMs = pending_.delayMs;
            f.disposal = static_cast<Disposal>(pending_.disposal);
            f.transparentIndex = pending_.transparentIndex;
            if (img.frames.empty() && f.disposal == Disposal::Previous) f.disposal = Disposal::None;
        }
        pending_ = {};  // an extension applies to the next image only

        const int codeSize = r_.Byte();
        // Gather the compressed data first: its sub-blocks must all be inside the file.
        std::vector<std::uint8_t> data;
        for (std::size_t n = r_.Byte(); n != 0; n = r_.Byte()) {
            const auto s = r_.Take(n);
            data.insert(data.end(), s.begin(), s.end());
        }
        if (codeSize < 2 || codeSize > 8) {
            error = "image " + std::to_string(img.frames.size() + 1) + " has LZW code size " +
                    std::to_string(codeSize) + ", not 2..8";
            return false;
        }
        if (img.frames.size() >= limits_.maxFrames) {
            error = "more than " + std::to_string(limits_.maxFrames) + " images";
            return false;
        }
        // Refuse before allocating: the canvas so far, and all frames so far.
        canvasW_ = std::max(canvasW_, static_cast<std::size_t>(f.left + f.width));
        canvasH_ = std::max(canvasH_, static_cast<std::size_t>(f.top + f.height));
        if (canvasW_ * canvasH_ > limits_.maxCanvasPixels) {
            error = "canvas " + std::to_string(canvasW_) + "x" + std::to_string(canvasH_) + " is larger than allowed";
            return false;
        }
        const std::size_t pixels = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
        totalPixels_ += pixels;
        if (totalPixels_ > limits_.maxTotalPixels) {
            error = "images larger than allowed (" + std::to_string(totalPixels_) + " pixels)";
            return false;
        }
        const std::uint8_t fill = f.transparentIndex >= 0 ? static_cast<std::uint8_t>(f.transparentIndex) : 0;
        f.indices.assign(pixels, fill);
        const std::size_t decoded = LzwDecode(data, codeSize, f.indices);
        f.incomplete = decoded < pixels;
        if (f.interlaced) Deinterlace(f);
        img.frames.push_back(std::move(f));
        return true;
    }

    Reader r_;
    const DecodeLimits& limits_;
    std::vector<std::uint32_t> global_;
    PendingControl pending_;
    std::size_t totalPixels_ = 0;
    std::size_t canvasW_ = 0;
    std::size_t canvasH_ = 0;
};

}  // namespace

DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (!SignatureOk(bytes)) {
        DecodeResult out;
        out.error = bytes.size() < 6 ? "too short to be a GIF" : "not a GIF87a or GIF89a file";
        return out;
    }
    return Parser(bytes, limits).Run();
}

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
    const std::uint32_t blank = masked_ ? 0x00000000u : 0xFF000000u;
    if (f.disposal == Disposal::Background) {
        for (int y = 0; y < f.height; ++y) {
            auto row = canvas_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(f.top + y) * cw + f.left);
            std::fill_n(row, f.width, blank);
        }
    } else if (f.disposal == Disposal::Previous && !saved_.empty()) {
        for (int y = 0; y < f.height; ++y) {
            std::copy_n(saved_.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width,
                        canvas_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(f.top + y) * cw + f.left));
        }
    }
    saved_.clear();
    shown_ = -1;
}

const std::vector<std::uint32_t>& Compositor::Show(std::size_t index) {
    if (index >= image_.frames.size()) return canvas_;
    const auto cw = static_cast<std::size_t>(image_.canvasWidth);
    const auto ch = static_cast<std::size_t>(image_.canvasHeight);
    if (index == 0 || canvas_.size() != cw * ch) {
        canvas_.assign(cw * ch, masked_ ? 0x00000000u : 0xFF000000u);
        saved_.clear();
        shown_ = -1;
    } else {
        Dispose();
    }
    const Frame& f = image_.frames[index];
    if (f.disposal == Disposal::Previous) {
        saved_.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
        for (int y = 0; y < f.height; ++y) {
            std::copy_n(canvas_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(f.top + y) * cw + f.left),
                        f.width, saved_.begin() + static_cast<std::ptrdiff_t>(y) * f.width);
        }
    }
    const std::size_t tableSize = f.palette.size();
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* src = f.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width);
        std::uint32_t* dst = canvas_.data() + static_cast<std::size_t>(f.top + y) * cw + static_cast<std::size_t>(f.left);
        for (int x = 0; x < f.width; ++x) {
            const int i = src[x];
            if (i == f.transparentIndex) continue;
            // An index past the table's end shows black.
            dst[x] = 0xFF000000u | (static_cast<std::size_t>(i) < tableSize ? f.palette[static_cast<std::size_t>(i)] : 0u);
        }
    }
    shown_ = static_cast<std::ptrdiff_t>(index);
    return canvas_;
}

}  // namespace zindle::media::gif
