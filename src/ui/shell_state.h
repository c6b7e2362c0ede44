#pragma once
// Window-shell flags of the table: frame, hiding, and the hand time limit.

namespace zindle::ui {

struct ShellState {
    bool framed = false;        // the window is larger than the table and paints its frame
    bool hideMode = false;      // F1 hid the game
    bool hotKeyHidden = false;  // F1 pressed on the table
    bool chromeNormal = true;   // title buttons show their normal pictures
    bool g_bTimeLimit = false;  // hands have a time limit
};

}  // namespace zindle::ui
