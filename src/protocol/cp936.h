#pragma once
// Code page 936 (simplified Chinese, GBK) in both directions. Text inside the program
// is UTF-8; text on the wire and in the INI files is code page 936: a single-byte
// character is one byte, a double-byte character is its lead byte then its trail byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zindle::protocol {

// Splits UTF-8 into code points; a malformed sequence yields U+FFFD for its first byte.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view cps);
std::string CodePointToUtf8(char32_t cp);

// Converter. The code page's tables are shared by every converter of the process and
// filled from iconv a block of 256 codes at a time, the first time a character of the
// block is needed (from any thread); a converter itself holds nothing and costs nothing
// to make, so a packet reader can make one per field.
class Cp936 {
public:
    Cp936() = default;

    // The one or two bytes of a character, or nothing when code page 936 has no code for it.
    std::optional<std::string> EncodeChar(char32_t cp);
    // The character of one code (a single byte, or lead and trail), as UTF-8.
    // A code that the code page does not define reads as U+FFFD.
    std::string DecodeCode(std::string_view code);

    // Whole strings; characters without a code are skipped when encoding.
    std::string Encode(std::string_view utf8);
    std::string Decode(std::string_view bytes);
    // The whole string, or nothing when any of its characters has no code.
    std::optional<std::string> EncodeAll(std::string_view utf8);
};

}  // namespace zindle::protocol
