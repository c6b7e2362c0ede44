#pragma once
// The player card: who sits at a seat, shown while the mouse is over that seat's portrait,
// name, coins or level on the table.

namespace zindle::client {
class Client;
}

namespace zindle::game {

// Places the card beside seat s's corner of the table, fills it from the seat's record and
// shows it; nothing when the card is up already or the seat is empty.
void ShowPlayerCard(client::Client& c, int s);

}  // namespace zindle::game
