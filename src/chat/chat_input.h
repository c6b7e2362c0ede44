#pragma once
// The chat box under the table: Enter sends the line (at most once in 800 ms), the send
// button sends it at any time at the table, a click on another player's portrait prepares
// a private line to that player.

#include <cstdint>
#include <string>

namespace zindle::client { class Client; }

namespace zindle::chat {

// The box takes at most this many characters, and a line goes out with at most as many.
inline constexpr int kChatBoxChars = 100;
// The history is emptied by the next key in the chat box once it holds more lines.
inline constexpr std::size_t kHistoryMaxLines = 100;
inline constexpr const char* kTooFastNotice = "（发送消息太快！）";
inline constexpr const char* kSaidMark = "说道： ";

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyF1 = 112;

// A key going down in the chat box (Windows key codes).
void ChatKeyDown(client::Client& c, int key);
// Builds and sends one chat line from the box; the box is emptied.
void SendChatLine(client::Client& c);
// The send button of the bar: at the table only, ignoring the cool-down and the
// spectator's silence.
void SendButtonClick(client::Client& c);
// A click on the portrait of view seat v: the box begins with "你对<nick>说 ：".
void SetPrivateTarget(client::Client& c, int v);
// TimerChat: the cool-down is over.
void TimerChatTick(client::Client& c);

// A line as it goes out: to the seat of the private prefix when `toPrivate` (a seat
// without a bit to address gets both names in the text, which the table reads), else
// to the whole table under the player's name.
struct AddressedLine {
    std::uint8_t target = 0;  // the seat bit of a private line; 0 for the table
    std::string text;
};
AddressedLine AddressLine(const client::Client& c, bool toPrivate, const std::string& body);

// The text without its first n characters (UTF-8 text, counted in characters).
std::string DropChars(const std::string& text, std::size_t n);
std::size_t CharCount(const std::string& text);

}  // namespace zindle::chat
