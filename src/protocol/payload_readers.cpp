/*
 * Reads numbers and text from fixed places in a received frame. Every read goes through Clamp, At
 * or Field, so an offset or length that reaches past byte 272 shrinks the read or yields zero
 * bytes instead of touching memory outside the array. The three text readers each decode through
 * their own Cp936 converter and differ only in how they cut the field into one- or two-byte codes
 * before decoding each one.
 */
#include "protocol/payload_readers.h"

#include <algorithm>

#include "protocol/cp936.h"

namespace zindle::protocol {

namespace {
// The part of [offset, offset + len) that lies inside the packet.
std::size_t Clamp(std::size_t offset, std::size_t len) {
    // Example: offset 260 with len 20 gives 12, the bytes 260..271; an offset of 272 or more gives
    // 0, which makes Field return an empty view.
    if (offset >= kPacketSize) return 0;
    return std::min(len, kPacketSize - offset);
}

std::uint8_t At(const Packet& p, std::size_t i) { return i < kPacketSize ? p[i] : 0; }

std::string_view Field(const Packet& p, std::size_t offset, std::size_t maxLen) {
    const std::size_t len = Clamp(offset, maxLen);
    if (len == 0) return {};
    return {reinterpret_cast<const char*>(p.data() + offset), len};
}
}  // namespace

std::uint32_t Le32(const Packet& p, std::size_t offset) {
    std::uint32_t v = 0;
    // k runs from 3 down to 0, so the byte at offset + 3 ends up most significant; bytes past the
    // end of the frame read as 0.
    for (std::size_t k = 4; k-- > 0;) v = (v << 8) | At(p, offset + k);
    return v;
}

double Le64(const Packet& p, std::size_t offset) {
    double v = 0;
    // Multiplying by 256 instead of shifting keeps the sum in a double, so all eight bytes fold in
    // without a 64-bit integer overflow.
    for (std::size_t k = 8; k-- > 0;) v = v * 256 + At(p, offset + k);
    return v;
}

std::uint32_t Be32(const Packet& p, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | At(p, offset + k);
    return v;
}

std::string ByteText(const Packet& p, std::size_t offset, std::size_t maxLen) {
    const auto field = Field(p, offset, maxLen);
    Cp936 cp;
    std::string out;
    for (char c : field) {
        if (c == 0) break;
        out += cp.DecodeCode(std::string_view(&c, 1));
    }
    return out;
}

std::string GbkText(const Packet& p, std::size_t offset, std::size_t maxLen) {
    const auto field = Field(p, offset, maxLen);
    Cp936 cp;
    std::string out;
    std::size_t i = 0;
    while (i < field.size() && field[i] != 0) {
        // A lead byte that is the field's last byte is decoded alone; otherwise its trail byte is
        // taken whatever its value, even 0.
        const bool lead = static_cast<unsigned char>(field[i]) >= 0x80 && i + 1 < field.size();
        const std::size_t len = lead ? 2 : 1;
        out += cp.DecodeCode(field.substr(i, len));
        i += len;
    }
    return out;
}

std::string PairText(const Packet& p, std::size_t offset, std::size_t maxLen) {
    const auto field = Field(p, offset, maxLen);
    Cp936 cp;
    std::string out;
    // The i + 1 < size test drops an odd final byte, so a 7-byte field yields at most three
    // characters.
    for (std::size_t i = 0; i + 1 < field.size() && field[i] != 0; i += 2) {
        out += cp.DecodeCode(field.substr(i, 2));
    }
    return out;
}

}  // namespace zindle::protocol
