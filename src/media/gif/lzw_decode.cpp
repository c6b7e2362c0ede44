#include <array>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxBits = 12;

// Reads codes of varying width, least significant bit first; runs dry at the end.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}
    // The next code, or -1 when fewer than `bits` bits remain.
    int Get(int bits) {
        while (used_ < bits) {
            if (pos_ == data_.size()) return -1;
            acc_ |= static_cast<std::uint32_t>(data_[pos_++]) << used_;
            used_ += 8;
        }
        const int code = static_cast<int>(acc_ & ((1u << bits) - 1));
        acc_ >>= bits;
        used_ -= bits;
        return code;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

}  // namespace

std::size_t LzwDecode(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out) {
    if (minCodeSize < 2 || minCodeSize > 8) return 0;
    // Each entry is its prefix entry plus one index; `first` is the string's first index.
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes> first{};
    std::array<std::uint8_t, kMaxCodes> stack{};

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
    BitReader bits(data);

    while (written < out.size()) {
        const int code = bits.Get(codeSize);
        if (code < 0 || code == endCode) break;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            // After a clear only a literal can come.
            if (code > clearCode) break;
            out[written++] = static_cast<std::uint8_t>(code);
            prev = code;
            continue;
        }
        int walk;
        std::size_t depth = 0;
        if (code < nextCode) {
            walk = code;
        } else if (code == nextCode) {
            // The string being defined right now: the previous one plus its own first index.
            stack[depth++] = first[static_cast<std::size_t>(prev)];
            walk = prev;
        } else {
            break;  // a code from beyond the table
        }
        while (walk >= clearCode) {
            stack[depth++] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        stack[depth++] = static_cast<std::uint8_t>(walk);
        const std::uint8_t head = static_cast<std::uint8_t>(walk);
        while (depth > 0 && written < out.size()) out[written++] = stack[--depth];

        if (nextCode < kMaxCodes) {
            const auto n = static_cast<std::size_t>(nextCode);
            prefix[n] = static_cast<std::uint16_t>(prev);
            suffix[n] = head;
            first[n] = first[static_cast<std::size_t>(prev)];
            ++nextCode;
            if (nextCode == (1 << codeSize) && codeSize < kMaxBits) ++codeSize;
        }
        prev = code;
    }
    return written;
}

}  // namespace zindle::media::gif
