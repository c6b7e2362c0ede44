#pragma once
// Putting a new hand on the table.

namespace zindle::client { class Client; }

namespace zindle::game {

// Shows the table of a new hand (thirteen tile backs, the score plates at 100, the tile
// buttons ready), locks the start button until the hand is settled and tells the lobby
// that a hand has begun.
void StartHand(client::Client& c);

}  // namespace zindle::game
