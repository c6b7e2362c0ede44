/*
 * Parses GIF87a or GIF89a bytes into an Image of indexed frames and reports failure through an
 * error string instead of throwing to the caller. Decode checks the signature first, then Parser
 * walks the blocks through a Reader that checks every read and throws EndOfData past the end,
 * which Run turns into a message. A graphic control extension is held in pending_ until the next
 * image descriptor uses it. Each image block checks its code size and the size limits before its
 * LZW data is decoded into the frame's index array. Two scratch buffers are reused across images:
 * one for the joined compressed data and one for interlaced rows.
 */
#include "media/gif/gif_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

// These are the block introducers and extension labels that Parse and Extension compare against;
// the trailer is not listed because any other introducer ends the block loop.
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
    // The low byte comes first, so the bytes 0x40 0x01 give 0x0140 = 320.
    int Le16() {
        const int lo = Byte();
        return lo | (Byte() << 8);
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        // pos_ never exceeds the size, so size minus pos_ cannot wrap, and comparing this way
        // needs no pos_ + n sum.
        if (n > bytes_.size() - pos_) throw EndOfData{};
        const auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // Skips a run of sub-blocks up to and including its empty terminator.
    void SkipSubBlocks() {
        // Each size byte is followed by that many bytes; a size of 0 ends the run and is consumed
        // as well.
        for (std::size_t n = Byte(); n != 0; n = Byte()) Take(n);
    }
    std::size_t Pos() const { return pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Reads a colour table of 2 << sizeBits entries, three bytes each in red, green, blue order,
// packed as 0x00RRGGBB. A sizeBits of 7 gives 256 entries from 768 bytes, and Take throws if the
// table is cut short.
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

// Lower-cases the first six bytes so that both "GIF89a" and "gif89A" pass; shorter input fails
// before any byte is read.
bool SignatureOk(std::span<const std::uint8_t> b) {
    if (b.size() < 6) return false;
    std::string sig;
    for (int i = 0; i < 6; ++i) sig.push_back(static_cast<char>(std::tolower(b[static_cast<std::size_t>(i)])));
    return sig == "gif89a" || sig == "gif87a";
}

// Where row `y` of an interlaced image of `height` rows comes in the data: rows 0, 8,
// 16.. first, then 4, 12.., then 2, 6.., then the odd rows.
std::size_t StoredRow(std::size_t y, std::size_t height) {
    // These are the row counts of the first three passes. For height 10: pass1 is 2 (rows 0, 8),
    // pass2 is 1 (row 4) and pass3 is 2 (rows 2, 6). So row 6 is stored at 2 + 1 + 6/4 = 4, and
    // row 9 at 2 + 1 + 2 + 9/2 = 9.
    const std::size_t pass1 = (height + 7) / 8;
    const std::size_t pass2 = (height + 3) / 8;
    const std::size_t pass3 = (height + 1) / 4;
    if (y % 8 == 0) return y / 8;
    if (y % 8 == 4) return pass1 + y / 8;
    if (y % 4 == 2) return pass1 + pass2 + y / 4;
    return pass1 + pass2 + pass3 + y / 2;
}

// Holds a graphic control extension that has been read but not yet applied; ImageBlock copies it
// into the next frame and then clears it.
struct PendingControl {
    bool present = false;
    int delayMs = 0;
    int disposal = 0;
    int transparentIndex = -1;
};

class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
        : bytes_(bytes), r_(bytes), limits_(limits) {}

    // The position in the message is where the read that could not be satisfied began, because a
    // failing read does not advance the Reader. Any error replaces the partly built image with an
    // empty one, so callers get either a whole Image or a reason.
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
        // Bit 7 of the packed byte flags a global table, and its low three bits give the table
        // size as ReadTable expects.
        if (packed & 0x80) global_ = ReadTable(r_, packed & 0x07);

        for (;;) {
            const std::uint8_t intro = r_.Byte();
            // A stray zero byte between blocks is skipped rather than ending the file.
            if (intro == 0x00) continue;
            if (intro == kExtension) {
                Extension(img);
            } else if (intro == kImage) {
                if (!ImageBlock(img, out.error)) return;
            } else {
                break;  // the trailer (0x3B), or a byte that cannot start a block: the file ends here
            }
        }
        // The canvas is the union of the frame rectangles, computed only after every frame is
        // read; the header's screen size is not used for it.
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
            // The control block is one sub-block, normally of size 4, holding the packed flags,
            // the delay in hundredths (little-endian) and the transparent index. A delay of 0x0A
            // 0x00 becomes 100 ms.
            const std::size_t n = r_.Byte();
            if (n >= 4) {
                const auto b = r_.Take(n);
                pending_.present = true;
                // Disposal sits in bits 2 to 4; masking to two bits keeps the value within 0..3
                // before the later cast to Disposal.
                pending_.disposal = (b[0] >> 2) & 0x03;
                pending_.delayMs = (b[1] | (b[2] << 8)) * 10;
                pending_.transparentIndex = (b[0] & 0x01) ? b[3] : -1;
                // Consumes the terminator and any extra sub-blocks that follow the fields.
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
            // A size of 0 is itself the terminator, so nothing follows that needs skipping.
            if (n == 0) return;
            const auto id = r_.Take(n);
            std::string name;
            // Upper-casing lets the identifier match whatever the letter case.
            for (const std::uint8_t c : id) name.push_back(static_cast<char>(std::toupper(c)));
            if (name == "NETSCAPE2.0") {
                const std::size_t m = r_.Byte();
                if (m == 0) return;
                const auto data = r_.Take(m);
                // The loop count is little-endian in bytes 1 and 2, and byte 0 is not checked. A
                // first sub-block of any other size leaves loops at its previous value.
                if (m == 3) img.loops = data[1] | (data[2] << 8);
            }
            // Skips the remaining sub-blocks of this extension, including its terminator.
            r_.SkipSubBlocks();
            return;
        }
        r_.SkipSubBlocks();  // comments, plain text and anything unknown
    }

    // Returns false with error set when the image cannot be accepted; an EndOfData thrown while
    // reading the block propagates up to Run.
    bool ImageBlock(Image& img, std::string& error) {
        Frame f;
        f.left = r_.Le16();
        f.top = r_.Le16();
        f.width = r_.Le16();
        f.height = r_.Le16();
        const std::uint8_t packed = r_.Byte();
        f.interlaced = (packed & 0x40) != 0;
        // A local table takes precedence over the global one. With neither, the image cannot be
        // coloured and the load fails.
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
            // Previous on the first frame would restore a canvas that was never drawn, so it is
            // treated as None.
            if (img.frames.empty() && f.disposal == Disposal::Previous) f.disposal = Disposal::None;
        }
        pending_ = {};  // an extension applies to the next image only

        // The data is gathered before the code size is judged, so a truncated data run reports the
        // end of data rather than a bad code size.
        const int codeSize = r_.Byte();
        const std::span<const std::uint8_t> data = GatherSubBlocks();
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
        // Offsets and sizes come from 16-bit fields, so left + width stays within 131070.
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
        // Pixels the LZW data does not reach are filled with the transparent index when there is
        // one, otherwise with 0.
        const std::uint8_t fill = f.transparentIndex >= 0 ? static_cast<std::uint8_t>(f.transparentIndex) : 0;
        std::size_t decoded = 0;
        if (!f.interlaced) {
            f.indices.resize(pixels);
            // The count returned here is compared with the pixel count below to mark a short
            // stream as incomplete.
            decoded = LzwDecode(data, codeSize, f.indices, fill);
        } else {
            // Decoded in stored order, then taken row by row into top-down order.
            std::uint8_t* stored = Scratch(stored_, storedSize_, pixels);
            decoded = LzwDecode(data, codeSize, std::span<std::uint8_t>(stored, pixels), fill);
            const auto w = static_cast<std::size_t>(f.width);
            const auto h = static_cast<std::size_t>(f.height);
            f.indices.reserve(pixels);
            for (std::size_t y = 0; y < h; ++y) {
                // Output row y is copied from stored row StoredRow(y, h), which starts at offset
                // StoredRow(y, h) * w in the scratch buffer.
                const std::uint8_t* row = stored + StoredRow(y, h) * w;
                f.indices.insert(f.indices.end(), row, row + w);
            }
        }
        f.incomplete = decoded < pixels;
        img.frames.push_back(std::move(f));
        return true;
    }

    // The compressed data of the image whose descriptor was just read, its sub-blocks
    // joined. Every sub-block must be inside the file before any of it is decoded.
    std::span<const std::uint8_t> GatherSubBlocks() {
        // This first pass lets the Reader check every size byte and payload, throwing EndOfData on
        // truncation. It leaves the reader just after the terminator.
        const std::size_t begin = r_.Pos();
        std::size_t total = 0;
        for (std::size_t n = r_.Byte(); n != 0; n = r_.Byte()) {
            r_.Take(n);
            total += n;
        }
        std::uint8_t* out = Scratch(data_, dataSize_, total);
        std::uint8_t* at = out;
        // This second pass re-walks the same sizes straight from bytes_ without checks, which
        // holds because the first pass proved that they all lie inside the data. For sizes 3 [a b
        // c] 2 [d e] 0, total is 5 and the joined bytes are a b c d e.
        for (std::size_t p = begin, n = bytes_[p]; n != 0; p += n + 1, n = bytes_[p]) {
            std::memcpy(at, &bytes_[p + 1], n);
            at += n;
        }
        // The span points into data_, so it is valid only until the next image gathers its own
        // data.
        return {out, total};
    }

    // A buffer of at least `size` bytes kept for the following images; its bytes are
    // not cleared, every user writes what it reads.
    static std::uint8_t* Scratch(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity, std::size_t size) {
        // Reallocates only to grow; a request for 0 bytes still allocates one byte, so the
        // returned pointer is never null. capacity records the requested size, and later requests
        // that are no larger reuse the buffer.
        if (size > capacity || !buffer) {
            buffer = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(size, 1));
            capacity = size;
        }
        return buffer.get();
    }

    std::span<const std::uint8_t> bytes_;
    Reader r_;
    const DecodeLimits& limits_;
    std::vector<std::uint32_t> global_;
    PendingControl pending_;
    // Running sum of frame pixels, checked against maxTotalPixels as each image arrives.
    std::size_t totalPixels_ = 0;
    // Union of the frame rectangles so far, checked against maxCanvasPixels before any index
    // buffer is allocated.
    std::size_t canvasW_ = 0;
    std::size_t canvasH_ = 0;
    // Scratch buffer for the joined compressed data, reused by every image.
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t dataSize_ = 0;
    // Scratch buffer for an interlaced image's indices in stored row order.
    std::unique_ptr<std::uint8_t[]> stored_;
    std::size_t storedSize_ = 0;
};

}  // namespace

DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    // The signature is checked here so that Parse can skip its six bytes without reading them. A
    // failure returns an empty Image with the reason.
    if (!SignatureOk(bytes)) {
        DecodeResult out;
        out.error = bytes.size() < 6 ? "too short to be a GIF" : "not a GIF87a or GIF89a file";
        return out;
    }
    return Parser(bytes, limits).Run();
}

}  // namespace zindle::media::gif
