#include "protocol/cp936.h"

#include <iconv.h>

#include <array>
#include <stdexcept>

namespace zindle::protocol {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

iconv_t Open(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: code page 936 unavailable");
    return cd;
}

// Runs one conversion; false when iconv rejects any part of the input.
bool Convert(void* handle, std::string_view in, std::string& out) {
    auto cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 64> buf{};
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
    out.assign(buf.data(), buf.size() - dstLeft);
    return true;
}
}  // namespace

namespace {
// The code point that starts at s[i], moving i past it; a malformed sequence yields U+FFFD
// for its first byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}
}  // namespace

std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
    return out;
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view cps) {
    std::string out;
    for (char32_t cp : cps) out += CodePointToUtf8(cp);
    return out;
}

Cp936::Cp936() : toCp_(Open("CP936", "UTF-8")), fromCp_(Open("UTF-8", "CP936")) {}

Cp936::~Cp936() {
    iconv_close(static_cast<iconv_t>(toCp_));
    iconv_close(static_cast<iconv_t>(fromCp_));
}

std::optional<std::string> Cp936::EncodeChar(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    const auto known = encoded_.find(cp);
    if (known != encoded_.end()) return known->second;
    std::string out;
    std::optional<std::string> code;
    if (Convert(toCp_, CodePointToUtf8(cp), out) && !out.empty() && out.size() <= 2) code = out;
    encoded_.emplace(cp, code);
    return code;
}

std::string Cp936::DecodeCode(std::string_view code) {
    if (code.size() == 1 && static_cast<unsigned char>(code[0]) < 0x80) return std::string(code);
    // Codes of one or two bytes are remembered (the size keeps them apart).
    const bool remembered = code.size() == 1 || code.size() == 2;
    std::uint32_t key = 0;
    if (remembered) {
        key = static_cast<std::uint32_t>(code.size()) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 8;
        if (code.size() == 2) key |= static_cast<unsigned char>(code[1]);
        const auto known = decoded_.find(key);
        if (known != decoded_.end()) return known->second;
    }
    std::string out;
    if (!Convert(fromCp_, code, out) || out.empty()) out = CodePointToUtf8(kReplacement);
    if (remembered) decoded_.emplace(key, out);
    return out;
}

std::string Cp936::Encode(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (auto bytes = EncodeChar(cp)) {
            out += *bytes;
        }
    }
    return out;
}

std::string Cp936::Decode(std::string_view bytes) {
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A lead byte pairs only with a byte that can follow it; otherwise it stands alone
        // (as an unknown character), so a broken pair cannot swallow the '$' or '=' after it.
        size_t len = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) len = 2;
        }
        out += DecodeCode(bytes.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace zindle::protocol
