#pragma once
// The chat window (Talk): the chat history Text1, filled by the chat box and by incoming
// lines, with a strip across its top that closes it.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

inline constexpr platform::Rgb kChatListBack = 0x1685A9;

class TalkWindow {
public:
    TalkWindow();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Ctl(const std::string& base, int index = -1) { return window_.At(base, index); }

    bool loaded = false;  // sized and placed for the table's scale, at first use

private:
    platform::Window window_{"Talk"};
};

// Sizes and places the window for the table's scale, once.
void LoadChatWindow(client::Client& c);
// The history list Text1, the window loaded.
platform::Control& History(client::Client& c);
// Scrolls the history so that its last line is the top line shown.
void ScrollHistoryToEnd(client::Client& c);

// Button 1, Lbchat, a click on the strip: the phrase window goes; the chat window comes
// or goes.
void ToggleChatWindow(client::Client& c);
// Alt+C on the table.
void ShowChatWindow(client::Client& c);
// A press on the table picture puts both chat windows away.
void HideChatWindows(client::Client& c);

void OnTalkEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::chat
