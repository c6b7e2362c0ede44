#pragma once
// The two-key latch of Alt and C shared by the chat history list and the table picture:
// Alt and C pressed one after the other, in either order and with no other key between,
// fire it once.

namespace zindle::chat {

inline constexpr int kKeyAlt = 18;
inline constexpr int kKeyC = 67;

struct AltCLatch {
    bool alt = false;
    bool c = false;

    // One key-down; true when it completes the pair (both halves are then cleared).
    bool KeyDown(int key) {
        if (key == kKeyAlt) {
            alt = true;
        } else if (key == kKeyC) {
            c = true;
        } else {
            alt = false;
            c = false;
        }
        if (!(alt && c)) return false;
        alt = false;
        c = false;
        return true;
    }
};

}  // namespace zindle::chat
