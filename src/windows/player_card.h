#pragma once
// The player card (Information): who sits at a seat, nine lines of a caption and a value.

#include "platform/control_array.h"
#include "platform/window_model.h"

namespace zindle::windows {

inline constexpr int kPlayerCardLines = 9;

class PlayerCard {
public:
    PlayerCard();
    PlayerCard(const PlayerCard&) = delete;
    PlayerCard& operator=(const PlayerCard&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"Information"};
    struct Lines {
        platform::ControlArray<kPlayerCardLines> captions;
        platform::ControlArray<kPlayerCardLines> values;
    };
    Lines AddLines();

public:
    platform::Control& background;  // Picture
private:
    Lines lines_;

public:
    const platform::ControlArray<kPlayerCardLines>& captions = lines_.captions;  // Label
    const platform::ControlArray<kPlayerCardLines>& values = lines_.values;      // Inf
};

}  // namespace zindle::windows
