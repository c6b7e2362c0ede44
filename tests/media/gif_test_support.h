#pragma once
// Hand-built GIF files for the tests: each block is written as the test asks, so a test
// can make any file, well-formed or not.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "media/gif/lzw.h"

namespace zindle::media::gif::testing {

using Bytes = std::vector<std::uint8_t>;

class GifBytes {
public:
    // Signature and logical screen, with a global table when `global` is not empty (its
    // size must be a power of two, 2..256).
    explicit GifBytes(const std::string& signature = "GIF89a", int screenW = 1, int screenH = 1,
                      std::vector<std::uint32_t> global = {}) {
        for (const char c : signature) b.push_back(static_cast<std::uint8_t>(c));
        Le16(screenW);
        Le16(screenH);
        b.push_back(global.empty() ? 0x00 : static_cast<std::uint8_t>(0x80 | (Bits(global.size()) - 1)));
        b.push_back(0);
        b.push_back(0);
        Table(global);
    }

    GifBytes& Control(int disposal, int delayCs, int transparent = -1) {
        Raw({0x21, 0xF9, 4});
        b.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
        Le16(delayCs);
        b.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
        b.push_back(0);
        return *this;
    }

    GifBytes& Loops(int count, const std::string& name = "NETSCAPE2.0") {
        Raw({0x21, 0xFF, static_cast<std::uint8_t>(name.size())});
        for (const char c : name) b.push_back(static_cast<std::uint8_t>(c));
        Raw({3, 1});
        Le16(count);
        b.push_back(0);
        return *this;
    }

    // An image descriptor and its data. `indices` are coded in the order given (an
    // interlaced image's rows must already be in stored order).
    GifBytes& Image(int left, int top, int w, int h, const std::vector<std::uint8_t>& indices,
                    std::vector<std::uint32_t> local = {}, bool interlaced = false, int codeSize = 0) {
        b.push_back(0x2C);
        Le16(left);
        Le16(top);
        Le16(w);
        Le16(h);
        std::uint8_t packed = interlaced ? 0x40 : 0x00;
        if (!local.empty()) packed = static_cast<std::uint8_t>(packed | 0x80 | (Bits(local.size()) - 1));
        b.push_back(packed);
        Table(local);
        if (codeSize == 0) codeSize = 8;
        b.push_back(static_cast<std::uint8_t>(codeSize));
        return Data(LzwEncode(indices, codeSize));
    }

    // Compressed data cut into sub-blocks, then the terminator.
    GifBytes& Data(const Bytes& codes) {
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
            b.push_back(static_cast<std::uint8_t>(n));
            b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                     codes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        b.push_back(0);
        return *this;
    }

    GifBytes& Raw(std::initializer_list<std::uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }

    Bytes Done() {
        b.push_back(0x3B);
        return b;
    }

    Bytes b;

private:
    static int Bits(std::size_t n) {
        int bits = 1;
        while ((std::size_t{1} << bits) < n) ++bits;
        return bits;
    }
    void Le16(int v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    void Table(const std::vector<std::uint32_t>& t) {
        for (const std::uint32_t c : t) {
            b.push_back(static_cast<std::uint8_t>(c >> 16));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
            b.push_back(static_cast<std::uint8_t>(c));
        }
    }
};

// Writes LZW codes of chosen widths, least significant bit first, for streams the
// encoder would never make.
class CodeWriter {
public:
    CodeWriter& Put(int code, int bits) {
        acc_ |= static_cast<std::uint64_t>(code) << used_;
        used_ += bits;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            used_ -= 8;
        }
        return *this;
    }
    Bytes Done() {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        used_ = 0;
        acc_ = 0;
        return out_;
    }

private:
    Bytes out_;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

}  // namespace zindle::media::gif::testing
