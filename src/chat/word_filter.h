#pragma once
// The word filter of incoming chat lines: a fixed, ordered list of banned words, each
// deleted wherever it occurs. It runs on the receiving side only, on players' lines after
// the names have been put in; system lines and bubble phrases are not filtered.

#include <array>
#include <string>
#include <string_view>

namespace zindle::chat {

inline constexpr std::size_t kBannedWords = 15;

// In the order they are applied. A longer entry stands before any entry it contains, so it
// goes whole. The names are invented for the list; they stand for no real person or group.
extern const std::array<std::string_view, kBannedWords> kBannedWordList;

// The text with every occurrence of every entry removed, entry by entry in list order;
// exact and case-sensitive, nothing put in the place of a deleted word.
std::string FiltChat(std::string text);

}  // namespace zindle::chat
