#pragma once
// The quick-phrase window: two lists of ready-made phrases from chat.ini, one shown at a
// time; a double click sends a phrase to the table.

#include <string>

#include <cstdint>

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

inline constexpr std::uint8_t kPhraseListMark = 97;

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
