#pragma once
// The quick-phrase window (huifu): two lists of ready-made phrases from chat.ini in the
// same place, one shown at a time; a double click sends a phrase to the table.

#include <string>

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

inline constexpr const char* kPhraseHint = "双击后发送你想说的话";
inline constexpr std::uint8_t kPhraseListMark = 97;

class PhraseWindow {
public:
    PhraseWindow();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Ctl(const std::string& base, int index = -1) { return window_.At(base, index); }
    // List 1 or 2.
    platform::Control& List(int n) { return window_.At(n == 1 ? "List1" : "List2"); }

    bool loaded = false;  // sized and filled from chat.ini, at first use

private:
    platform::Window window_{"huifu"};
};

// Sizes the window for the table's scale and reads chat.ini, once.
void LoadPhraseWindow(client::Client& c);
// Entry `index` (from 0) of list n (1 or 2) of this client's copy; "" when there is none.
std::string PhraseEntry(client::Client& c, int n, int index);
// imgword1 / imgword2: shows list n, switches to it, or puts the window away.
void OpenPhraseList(client::Client& c, int n);
// A double click on list n: sends entry `index` (-1: nothing selected) to the table.
void SendPhrase(client::Client& c, int n, int index);

void OnPhraseEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::chat
