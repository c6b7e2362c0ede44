#pragma once
// The hall of fame: shown, emptied, and a hand chosen in it put back on the score board.

#include "platform/window_model.h"

namespace zindle::client {
class Client;
}

namespace zindle::game {

// Centres the hall of fame on the table and shows it, each seat's latest hand at the top.
void ShowHallOfFame(client::Client& c);

// Empties the hall of fame and the score board and hides both (leaving the table).
void ClearScoreWindows(client::Client& c);

void OnHeroEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::game
