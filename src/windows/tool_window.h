#pragma once
// What the score board, the hall of fame and the player card share: hidden at first, no
// task bar entry, slightly see-through, their background picture over the whole window,
// and places designed in twips.

#include "platform/window_model.h"

namespace zindle::windows {

// Colours of the score windows' names and lists: the lists take the tan of the wells
// drawn behind them; the names, bright (red, green or yellow as the hand went), stand on
// dark plates drawn into the pictures.
inline constexpr platform::Rgb kScoreListBack = 0xD6AA6E;
inline constexpr platform::Rgb kScoreNameColour = 0xFFFF80;
// The hall of fame's names stay one colour, in the dark ink of the board's lettering on
// its tan wells.
inline constexpr platform::Rgb kHallNameColour = 0x46240E;
// Score, hall of fame and player card are drawn slightly see-through.
inline constexpr double kScoreWindowOpacity = 200.0 / 255.0;

// Window positions are designed in twips, 15 to the pixel.
inline constexpr double Twips(double t) { return t / 15.0; }


// Sets the window up as a tool window and adds its background, "Picture".
platform::Control& AddToolBackground(platform::Window& w, double width, double height, int background);

// What the two exit dialogs share: captioned 退出, hidden at first, no task bar entry,
// translucent, and `background` over the whole window in its colour and picture.
void SetUpExitDialog(platform::Window& w, platform::Control& background, double width, double height,
                     platform::Rgb backColour, int picture);

}  // namespace zindle::windows
