#pragma once
// The score board (Score): one hand's result for the three seats, as the settlement
// wrote it or as the results file gives it back.

#include "platform/control_array.h"
#include "platform/window_model.h"

namespace zindle::windows {

// The lists of the board by their numbers, State(n): 0..2 the seats' result lines, 4..6
// the final score under them (the results file keeps them by these numbers).
inline constexpr int kResultLists[] = {0, 1, 2};
inline constexpr int kFinalLists[] = {4, 5, 6};
inline constexpr int kAllScoreLists[] = {0, 1, 2, 4, 5, 6};

class ScoreBoard {
public:
    ScoreBoard();
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

    // State(n) for n of kAllScoreLists.
    platform::Control& List(int n) const { return n < 4 ? resultLists[n] : finalLists[n - 4]; }

private:
    platform::Window window_{"Score"};
    // Each seat's column is made in one go: its lists, portrait and name.
    struct Columns {
        platform::ControlArray<3> results;
        platform::ControlArray<3> finals;
        platform::ControlArray<3> portraits;
        platform::ControlArray<3> names;
    };
    Columns AddColumns();

public:
    platform::Control& background;  // Picture
private:
    Columns columns_;

public:
    const platform::ControlArray<3>& resultLists = columns_.results;  // State(0..2), by view seat
    const platform::ControlArray<3>& finalLists = columns_.finals;    // State(4..6)
    const platform::ControlArray<3>& portraits = columns_.portraits;  // Tou
    const platform::ControlArray<3>& names = columns_.names;          // ID
    platform::Control& decoration;  // Image1(0)
    platform::Control& close;       // Image1(1)
};

}  // namespace zindle::windows
