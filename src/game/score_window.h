#pragma once
// The score board: one hand's result for the three seats, as the settlement wrote it or as
// the results file gives it back.

#include "platform/window_model.h"

namespace zindle::client {
class Client;
}

namespace zindle::game {

// Colours of the score windows' names and lists.
inline constexpr platform::Rgb kScoreListBack = 0xFFC080;
inline constexpr platform::Rgb kScoreNameColour = 0xFFFF80;
// Score, hall of fame and player card are drawn slightly see-through.
inline constexpr double kScoreWindowOpacity = 200.0 / 255.0;

// The lists of the board: 0..2 the seats' result lines, 4..6 the final score under them.
inline constexpr int kResultLists[] = {0, 1, 2};
inline constexpr int kFinalLists[] = {4, 5, 6};
inline constexpr int kAllScoreLists[] = {0, 1, 2, 4, 5, 6};

class ScoreWindow {
public:
    ScoreWindow();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Ctl(const std::string& base, int index = -1) { return window_.At(base, index); }

private:
    platform::Window window_{"Score"};
};

// Window positions are designed in twips, 15 to the pixel.
inline constexpr double Twips(double t) { return t / 15.0; }

// A close picture designed past the window's right edge would be cut off; it is kept
// inside, at the edge.
double InsideRight(double left, double width, double windowWidth);

// The frame the score board, the hall of fame and the player card share: hidden, no task
// bar entry, see-through, the background picture over the whole window.
void SetUpToolWindow(platform::Window& w, double width, double height, int background);
// Their background dragged with the left button moves the window; Image1(1) closes it.
void ToolWindowEvent(platform::Window& w, const platform::ControlEvent& e);

// Centres the score board on the table window, lower by 30 pixels at the full scale so the
// open hidden hand stays in sight.
void CentreScoreBoard(client::Client& c);

void OnScoreEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::game
