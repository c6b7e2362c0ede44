#include <array>
#include <cstddef>

#include "media/gif/lzw.h"

namespace zindle::media::gif {
namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxBits = 12;

// Packs codes of varying width, least significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(int code, int bits) {
        acc_ |= static_cast<std::uint32_t>(code) << used_;
        used_ += bits;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void Flush() {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

// The string table as (prefix code, next index) -> code, open addressing. Twice as many
// slots as codes keeps probes short; clearing touches only this small array.
class Table {
public:
    void Clear() { slots_.fill(0); }
    // The code of (prefix, index), or -1.
    int Find(int prefix, int index) const {
        const std::uint32_t key = Key(prefix, index);
        for (std::size_t s = Hash(key);; s = (s + 1) & kMask) {
            const std::uint32_t v = slots_[s];
            if (v == 0) return -1;
            if ((v >> 12) == key) return static_cast<int>(v & 0xFFF);
        }
    }
    void Add(int prefix, int index, int code) {
        const std::uint32_t key = Key(prefix, index);
        std::size_t s = Hash(key);
        while (slots_[s] != 0) s = (s + 1) & kMask;
        slots_[s] = (key << 12) | static_cast<std::uint32_t>(code);
    }

private:
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kMask = kSlots - 1;
    // Offset by one so that no stored entry is ever 0 (the empty mark).
    static std::uint32_t Key(int prefix, int index) {
        return ((static_cast<std::uint32_t>(prefix) << 8) | static_cast<std::uint32_t>(index)) + 1;
    }
    static std::size_t Hash(std::uint32_t key) { return (key * 2654435761u >> 19) & kMask; }
    std::array<std::uint32_t, kSlots> slots_{};
};

}  // namespace

std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize) {
    std::vector<std::uint8_t> out;
    BitWriter bits(out);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int nextCode = endCode + 1;
    Table table;

    bits.Put(clearCode, codeSize);
    if (indices.empty()) {
        bits.Put(endCode, codeSize);
        bits.Flush();
        return out;
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        const int found = table.Find(prefix, k);
        if (found >= 0) {
            prefix = found;
            continue;
        }
        bits.Put(prefix, codeSize);
        if (nextCode < kMaxCodes) {
            table.Add(prefix, k, nextCode);
            // The reader adds this entry one code later, and widens its codes when its
            // next free code reaches 2^codeSize; match it.
            if (nextCode == (1 << codeSize) && codeSize < kMaxBits) ++codeSize;
            ++nextCode;
        } else {
            // Table full: start afresh rather than keep coding with a frozen table.
            bits.Put(clearCode, codeSize);
            table.Clear();
            codeSize = minCodeSize + 1;
            nextCode = endCode + 1;
        }
        prefix = k;
    }
    bits.Put(prefix, codeSize);
    bits.Put(endCode, codeSize);
    bits.Flush();
    return out;
}

}  // namespace zindle::media::gif
