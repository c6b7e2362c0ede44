#pragma once

#include "platform/dialogs.h"

namespace zindle::platform::qt {

// A modal warning box with an OK button, after a line on standard error. When
// ZINDLE_DIALOG_TIMEOUT_MS holds a number, the box presses its own OK after that many
// milliseconds, so unattended runs never hang on a box.
class QtDialogs final : public Dialogs {
public:
    void MessageBox(const std::string& title, const std::string& text) override;
};

}  // namespace zindle::platform::qt
