#pragma once
// List lines of a limited width: a text is cut into pieces of about W half-width units
// (a character with a one-byte code in code page 936 counts 1, a double-byte one 2), the
// continuation pieces indented by one blank.

#include <string>

#include "platform/window_model.h"

namespace zindle::chat {

// The chat history and the strip wrap at this width.
inline constexpr int kHistoryWidth = 36;

// Half-width units of one character: 1 for a one-byte code of code page 936, else 2
// (a character the code page lacks counts as a double-byte one).
int HalfWidthUnits(char32_t ch);

// The pieces AddWrappedLine would add, for tests and for the list below.
std::vector<std::string> WrapPieces(const std::string& text, int width);

// Adds the text to the list as one or more lines; nothing for an empty text. The text
// ends at its first NUL character.
void AddWrappedLine(platform::Control& list, const std::string& text, int width);

}  // namespace zindle::chat
