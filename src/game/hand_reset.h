#pragma once
// Returning the table and the per-hand values to known states between hands.

namespace zindle::client { class Client; }

namespace zindle::game {

// Disables and hides the six operation buttons.
void ClearOperationButtons(client::Client& c);
// Hides the hand's pictures and puts the table pictures back at their places.
void ResetTableView(client::Client& c);
// Hides the turn's controls: the tile grid, the operation panel with its buttons and the
// marker at the seat whose turn it is.
void HideTurnControls(client::Client& c);
// Ends the turn of a hand given up before its end (a player taken from the table): its
// controls go, and nothing of it can still be pressed, counted down or reopened.
void AbandonTurn(client::Client& c);
// Returns the per-hand values to empty; past hands' scores are kept.
void ResetHandState(client::Client& c);

}  // namespace zindle::game
