#pragma once
// chat.ini beside the program: the two quick-phrase lists, [Phrase1] and [Phrase2], each
// with its count `num` and the phrases under the keys 1, 2, ... in code page 936.

#include <string>
#include <vector>

namespace zindle::chat {

inline constexpr const char* kPhraseFileName = "chat.ini";
// A phrase goes out with its number in one byte, so a list never holds more.
inline constexpr int kMaxPhrases = 255;

struct PhraseLists {
    std::vector<std::string> first;
    std::vector<std::string> second;
};

// `num` as a number: the leading decimal number of the value (0 when there is none),
// rounded to the nearest whole number with halves to the even one, 0..kMaxPhrases.
int PhraseCount(const std::string& value);

// Both lists; a missing key is an empty phrase in its place. No file: two empty lists.
PhraseLists ReadPhraseLists(const std::string& path);

}  // namespace zindle::chat
