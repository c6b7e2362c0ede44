#pragma once
// Hiding the whole game at once (F1, or the bar's minimise button): the table window, its
// tool windows and the lobby's window go out of sight together.

namespace zindle::client { class Client; }

namespace zindle::ui {

// Key code of F1.
inline constexpr int kHideGameKey = 112;

// Where the key was pressed: each place hides a slightly different set of windows, and a
// key pressed on the table itself also shortens the pause before the next hand.
enum class KeyOrigin {
    TableWindow,   // the window itself, no control focused
    TablePicture,  // the table picture Pic1, or Pic2
    ChatBox,       // the chat input
    OtherControl,  // any other control of the table window
};

// F1: flags, turn reload, the windows hidden, the table window and the lobby minimised.
void HideGame(client::Client& c, KeyOrigin where);
// The bar's minimise button: F1 as in the window, then the score and chat windows.
void HideGameButton(client::Client& c);

}  // namespace zindle::ui
