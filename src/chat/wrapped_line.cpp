/*
 * Cuts text into list lines of a given width, measured in code page 936 half-width units. The
 * first piece is unindented and each later piece starts with a blank.
 */
#include "chat/wrapped_line.h"

#include "protocol/cp936.h"

namespace zindle::chat {

namespace {

// A code below 0x80 counts 1 without asking the code page. A character the code page cannot encode
// gives no code and counts 2.
int UnitsOf(protocol::Cp936& cp, char32_t ch) {
    if (ch < 0x80) return 1;
    const auto code = cp.EncodeChar(ch);
    return code && code->size() == 1 ? 1 : 2;
}

}  // namespace

int HalfWidthUnits(char32_t ch) {
    protocol::Cp936 cp;
    return UnitsOf(cp, ch);
}

std::vector<std::string> WrapPieces(const std::string& text, int width) {
    std::u32string chars = protocol::Utf8ToCodePoints(text);
    // Everything from the first NUL on is dropped before measuring.
    if (const auto nul = chars.find(U'\0'); nul != std::u32string::npos) chars.resize(nul);
    const std::size_t n = chars.size();
    std::vector<std::string> pieces;
    if (n == 0) return pieces;

    protocol::Cp936 cp;
    // Counted from 1 as the rule is written: characters start..i of the text.
    auto slice = [&](std::size_t from, std::size_t to) {
        return protocol::CodePointsToUtf8(std::u32string_view(chars).substr(from - 1, to + 1 - from));
    };
    int w = 0;
    std::size_t start = 1;
    bool first = true;
    for (std::size_t i = 1; i <= n; ++i) {
        // The width is tested before character i is added, so a piece closes one step after it
        // reached the width. For example, "abcdef" at width 4 yields "abcde" and then " f".
        if (i == n || w >= width) {
            if (first) {
                // The first piece keeps the character at which it closes.
                pieces.push_back(slice(start, i));
                start = i + 1;
                first = false;
            } else if (i == n) {
                pieces.push_back(" " + slice(start, n));
            } else {
                pieces.push_back(" " + slice(start, i - 1));
                start = i;
            }
            w = 0;
        }
        w += UnitsOf(cp, chars[i - 1]);
    }
    return pieces;
}

void AddWrappedLine(platform::Control& list, const std::string& text, int width) {
    for (std::string& piece : WrapPieces(text, width)) list.AddLine(std::move(piece));
}

}  // namespace zindle::chat
