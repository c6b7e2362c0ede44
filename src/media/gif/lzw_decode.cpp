#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

constexpr unsigned kMaxCodes = 4096;
constexpr int kMaxBits = 12;
// Strings are copied in blocks of this many indices; the last block may run past the
// string's end, and the strings that follow overwrite what it wrote there.
constexpr std::size_t kBlock = 16;

inline void CopyBlock(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t block[kBlock];
    std::memcpy(block, src, kBlock);
    std::memcpy(dst, block, kBlock);
}

// Codes of varying width, least significant bit first, taken from a 64-bit reservoir
// refilled eight bytes at a time (byte by byte near the end of the data).
class CodeReader {
public:
    explicit CodeReader(std::span<const std::uint8_t> data) : in_(data.data()), left_(data.size()) {}

    // Whether a code of `bits` bits (at most 12) is there; refills when needed.
    bool Has(int bits) {
        if (have_ >= bits) return true;
        if (left_ >= 8) {
            std::uint64_t v;
            std::memcpy(&v, in_, 8);
            // The codes are packed least significant byte first.
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
            reservoir_ |= v << have_;
            // Whole bytes that fit; a byte taken in part is taken again, whole, next time.
            const std::size_t taken = static_cast<std::size_t>(63 - have_) >> 3;
            in_ += taken;
            left_ -= taken;
            have_ |= 56;
            return true;
        }
        while (have_ <= 56 && left_ > 0) {
            reservoir_ |= static_cast<std::uint64_t>(*in_++) << have_;
            --left_;
            have_ += 8;
        }
        return have_ >= bits;
    }

    unsigned Take(int bits, unsigned mask) {
        const auto code = static_cast<unsigned>(reservoir_) & mask;
        reservoir_ >>= bits;
        have_ -= bits;
        return code;
    }

private:
    const std::uint8_t* in_;
    std::size_t left_;
    std::uint64_t reservoir_ = 0;
    int have_ = 0;
};

}  // namespace

// Every string in the table is a run of indices already written to `out`: the string of
// the previous code followed by the first index of the current one. So an entry is just
// where that run starts and how long it is, and decoding a code copies the run forward.
std::size_t LzwDecode(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out,
                      std::uint8_t fill) {
    std::uint8_t* const o = out.data();
    const std::size_t size = out.size();
    if (minCodeSize < 2 || minCodeSize > 8) {
        std::fill(o, o + size, fill);
        return 0;
    }
    // Entries below the first free code are defined before they can be read; one slot
    // past the last code takes the definitions made while the table is full.
    std::array<const std::uint8_t*, kMaxCodes + 1> start;  // NOLINT: written before read
    std::array<std::uint16_t, kMaxCodes + 1> length;       // NOLINT: written before read

    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    CodeReader codes(data);
    std::uint8_t* d = o;             // the next index goes here
    std::uint8_t* const end = o + size;
    bool done = false;

    while (!done && d < end) {
        // A fresh table: after a clear code (or at the start) only a literal may come.
        int codeSize = minCodeSize + 1;
        unsigned mask = (1u << codeSize) - 1;
        unsigned nextCode = endCode + 1;
        unsigned growAt = 1u << codeSize;
        if (!codes.Has(codeSize)) break;
        const unsigned firstCode = codes.Take(codeSize, mask);
        if (firstCode == clearCode) continue;
        if (firstCode > clearCode) break;  // the end code, or a code no table holds yet
        *d++ = static_cast<std::uint8_t>(firstCode);
        // The previous code's string is always the one just written, ending at d.
        unsigned prevLength = 1;

        while (d < end) {
            if (!codes.Has(codeSize)) {
                done = true;
                break;
            }
            const unsigned code = codes.Take(codeSize, mask);
            // The entry being defined: the previous string and the first index of this
            // one, which is the index about to be written at d.
            start[nextCode] = d - prevLength;
            length[nextCode] = static_cast<std::uint16_t>(prevLength + 1);
            if (code < clearCode) {
                *d++ = static_cast<std::uint8_t>(code);
                prevLength = 1;
            } else if (code > endCode && code <= nextCode) {
                const std::uint8_t* s = start[code];
                std::size_t n = length[code];
                if (n + kBlock <= static_cast<std::size_t>(end - d)) {
                    const std::uint8_t* const last = s + n - 1;
                    std::uint8_t* const stop = d + n;
                    for (std::uint8_t* t = d; t < stop; t += kBlock, s += kBlock) CopyBlock(t, s);
                    // The string's last index: for the entry being defined right now
                    // (code == nextCode) it is its own first, written just above, which
                    // the block copy read before it was there.
                    stop[-1] = *last;
                } else {
                    // Near the end of the output: index by index, cut at the end. Going
                    // forward one at a time also gets the entry being defined right.
                    n = std::min(n, static_cast<std::size_t>(end - d));
                    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
                }
                d += n;
                prevLength = static_cast<unsigned>(n);
            } else if (code == clearCode) {
                break;
            } else {
                done = true;  // the end code, or a code beyond the table
                break;
            }
            if (++nextCode == growAt) {
                if (codeSize < kMaxBits) {
                    ++codeSize;
                    mask = (1u << codeSize) - 1;
                    growAt <<= 1;
                } else {
                    // The table is full and stays so until a clear code comes: the next
                    // free code stays past the last, where definitions go unused.
                    nextCode = kMaxCodes;
                    growAt = kMaxCodes + 1;
                }
            }
        }
    }
    const auto w = static_cast<std::size_t>(d - o);
    std::fill(o + w, o + size, fill);
    return w;
}

}  // namespace zindle::media::gif
