#pragma once
// The secondary exit dialog: the client's own notice that the stay at the table ended
// (sent away, out of coins, reconnection failed), with the way back to the lobby (imgOK)
// or the choice to stay on the table view (imgCancel).

#include <string>

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

class OtherExitDialog {
public:
    OtherExitDialog();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"frmOtherExit"};
};

// Puts the text in the dialog, keeps it on top, centres it on the table and shows it.
void ShowOtherExit(client::Client& c, const std::string& text);

}  // namespace zindle::ui
