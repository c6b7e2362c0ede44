#include "chat/word_filter.h"

namespace zindle::chat {

// By kind: 1-4 names of leaders, 5 a banned movement, 6-8 one insult with he, she and it,
// 9 an insult and 10 its first half, 11 lewd, 12-13 pornography and obscenity, 14-15
// English swear words in lower case.
const std::array<std::string_view, kBannedWords> kBannedWordList = {
    "蔺秋禾", "屠山岚", "邝溪",   "宓云舟", "灰雀会", "他妈的", "她妈的", "它妈的",
    "王八羔子", "王八", "淫",     "色情",   "猥亵",   "fuck",   "shit",
};

std::string FiltChat(std::string text) {
    for (const std::string_view word : kBannedWordList) {
        // Scanning on after the deletion point: text that a deletion joins into this very
        // word is not looked at again, as with a single left-to-right replace.
        std::string out;
        out.reserve(text.size());
        std::size_t from = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
            out.append(text, from, at - from);
            from = at + word.size();
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

}  // namespace zindle::chat
