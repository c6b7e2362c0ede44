#pragma once
// The two quick-phrase lists that ship in chat.ini. The artwork generator writes chat.ini
// from them and the reference server's bots say them, so that a bot's phrase is the same
// entry of the same list on every client.

#include <span>
#include <string_view>

namespace zindle::tools {

// List 1 (everyday table talk) or 2 (banter about the calls), in UTF-8, numbered from 1 in
// the file; any other list number gives an empty list.
std::span<const std::string_view> QuickPhrases(int list);

}  // namespace zindle::tools
