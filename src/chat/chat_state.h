#pragma once
// The chat's own state of a run, beside the private-line prefix and target the login
// reply clears (client::Client keeps those two).

#include "chat/alt_c_latch.h"

namespace zindle::chat {

// Enter may send again this long after the last Enter-send.
inline constexpr int kChatCooldownMs = 800;

struct ChatState {
    bool canSendChat = true;  // Enter may send now
    AltCLatch altC;           // Alt then C (or C then Alt) on the history or the table
    // The chat window and the quick-phrase window are sized for the table's scale (the
    // phrases read from chat.ini) at their first use.
    bool talkLoaded = false;
    bool phrasesLoaded = false;
};

}  // namespace zindle::chat
