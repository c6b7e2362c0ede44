#pragma once
// The hall of fame: every hand of this stay at the table with each seat's result.

#include "platform/window_model.h"

namespace zindle::ui {

class HeroWindow {
public:
    HeroWindow();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"Hero"};
};

}  // namespace zindle::ui
