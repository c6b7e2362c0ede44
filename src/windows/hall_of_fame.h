#pragma once
// The hall of fame (Hero): one row per settled hand of this stay at the table with each
// seat's final score, and each seat's total.

#include "platform/control_array.h"
#include "platform/window_model.h"

namespace zindle::windows {

class HallOfFame {
public:
    HallOfFame();
    HallOfFame(const HallOfFame&) = delete;
    HallOfFame& operator=(const HallOfFame&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"Hero"};
    struct Columns {
        platform::ControlArray<3> grades;
        platform::ControlArray<3> totals;
        platform::ControlArray<3> portraits;
        platform::ControlArray<3> names;
    };
    Columns AddColumns();

public:
    platform::Control& background;  // Picture
    platform::Control& hands;       // Num: the hands' numbers
private:
    Columns columns_;

public:
    const platform::ControlArray<3>& grades = columns_.grades;        // Grade: each hand's final score, by view seat
    const platform::ControlArray<3>& totals = columns_.totals;        // sunScore
    const platform::ControlArray<3>& portraits = columns_.portraits;  // Tou
    const platform::ControlArray<3>& names = columns_.names;          // ID
    platform::Control& decoration;  // Image1(0)
    platform::Control& close;       // Image1(1)
};

}  // namespace zindle::windows
