#pragma once
// Strict UTF-8 for the fuzz targets' checks: shortest forms, no surrogates, nothing past
// U+10FFFF.

#include <cstddef>
#include <string_view>

namespace zindle::fuzz {

// The length (2..4) of the well-formed multi-byte character at `at`, and its code point
// in `*codePoint` when given; 0 when there is none there (an ASCII byte included).
inline std::size_t Utf8MultiByteLength(std::string_view s, std::size_t at, char32_t* codePoint = nullptr) {
    const auto c = static_cast<unsigned char>(s[at]);
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1Fu, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0Fu, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (at + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(s[at + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (codePoint != nullptr) *codePoint = cp;
    return len;
}

}  // namespace zindle::fuzz
