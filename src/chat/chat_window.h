#pragma once
// The chat window: the chat history, filled by the chat box and by incoming lines.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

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
