#pragma once
// Incoming chat lines on the screen: the chat history (wrapped at 36 half-width units),
// the two-line strip under the table and, for a quick phrase, a speech bubble at the
// speaker's seat.

#include <optional>
#include <string>

namespace zindle::client { class Client; }

namespace zindle::chat {

// A player's line as the relay packet gives it: seats as view seats.
struct IncomingLine {
    int speaker = 0;            // view seat
    std::optional<int> target;  // view seat of a private line's addressee
    int phraseList = 0;         // 1 or 2: a quick phrase of that list
    int phraseNumber = 0;       // from 1
    std::string text;
};

// A line of the server's: unfiltered and whole in the history and the strip.
void ShowSystemLine(client::Client& c, const std::string& text);
// A player's line: the bubble of a quick phrase, the names composed with the own one as 你,
// the word filter, the history and the strip's first 45 characters.
void ShowPlayerLine(client::Client& c, const IncomingLine& line);

// Every occurrence of the own nick in the line turned into 你; nothing for an empty nick.
std::string WithOwnNickAsYou(const std::string& line, const std::string& ownNick);

}  // namespace zindle::chat
