#pragma once
// The notice that the stay at the table ended (frmOtherExit, the secondary exit dialog):
// sent away, out of coins, reconnection failed. It offers the way back to the lobby
// (imgOK) or staying on the table view (imgCancel).

#include "platform/window_model.h"

namespace zindle::windows {

class LeaveNotice {
public:
    LeaveNotice();
    LeaveNotice(const LeaveNotice&) = delete;
    LeaveNotice& operator=(const LeaveNotice&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"frmOtherExit"};

public:
    platform::Control& background;   // Picture
    platform::Control& text;         // Label1
    // The two buttons are drawn on the background; these are their click areas.
    platform::Control& backToLobby;  // imgOK
    platform::Control& stay;         // imgCancel
};

}  // namespace zindle::windows
