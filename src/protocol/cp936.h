#pragma once
// Code page 936 (simplified Chinese, GBK) in both directions. Text inside the program
// is UTF-8; text on the wire and in the INI files is code page 936: a single-byte
// character is one byte, a double-byte character is its lead byte then its trail byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zindle::protocol {

// Splits UTF-8 into code points; a malformed sequence yields U+FFFD for its first byte.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view cps);
std::string CodePointToUtf8(char32_t cp);

// Converter with its iconv handles open; cheap to reuse for many characters. Each
// character converted is remembered, so a converter kept for long asks iconv once per
// character.
class Cp936 {
public:
    Cp936();
    ~Cp936();
    Cp936(const Cp936&) = delete;
    Cp936& operator=(const Cp936&) = delete;

    // The one or two bytes of a character, or nothing when code page 936 has no code for it.
    std::optional<std::string> EncodeChar(char32_t cp);
    // The character of one code (a single byte, or lead and trail), as UTF-8.
    // A code that the code page does not define reads as U+FFFD.
    std::string DecodeCode(std::string_view code);

    // Whole strings; characters without a code are skipped when encoding.
    std::string Encode(std::string_view utf8);
    std::string Decode(std::string_view bytes);

private:
    void* toCp_;
    void* fromCp_;
    std::unordered_map<char32_t, std::optional<std::string>> encoded_;
    std::unordered_map<std::uint32_t, std::string> decoded_;  // the code's size, then its bytes
};

}  // namespace zindle::protocol
