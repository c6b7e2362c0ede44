#pragma once
// The table window (MainForm): one large table picture with every control of the game on
// it, at designed pixel positions multiplied by the scale factors.

#include <string>

#include "platform/window_model.h"

namespace zindle::ui {

class TableWindow {
public:
    TableWindow();

    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Ctl(const std::string& base, int index = -1) { return window_.At(base, index); }

    double scaleX = 1.0;
    double scaleY = 1.0;

private:
    platform::Window window_{"MainForm"};
};

}  // namespace zindle::ui
