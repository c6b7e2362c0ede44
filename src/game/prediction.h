#pragma once
// The local player's side of a turn: the six `Operation` buttons (the tile-call and
// win-call labels and radio selectors, Cancel and OK), the 27 `MJ_Oper` tile buttons, the
// tray `MJ_Image`(0..8) of chosen tiles, and the `PlayerCall` packet that carries the
// call to the server. The server judges; the client only sends what was chosen.
//
// The selection lives in `chosenKinds`(0 .. `clickCount` - 1) as tile kinds in the order
// they were clicked, the order the tray shows them. It is put into sending order and
// encoded into a copy only when OK sends it, so a click that sends nothing never turns
// the tray's kinds into wire codes.

#include <span>

namespace zindle::client { class Client; }

namespace zindle::game {

// Puts the first `count` kinds of `list` into sending order, in place: ascending, except
// that dots (kinds 18..26) come first. `count` is limited to the list's size.
void SortPrediction(std::span<int> list, int count);

// ---- Positions ----
// Resting top of tile button `kind`; the button under the mouse stands 5 higher (scaled).
double TileButtonRestingTop(const client::Client& c, int kind);
// Puts `MJ_Image`(i) at tray place i showing the face of `kind`, shown and in front.
void ShowTrayTile(client::Client& c, int i, int kind);

// ---- Table events (the index is the control's index in its array) ----
void OperationClick(client::Client& c, int index);
void OperationMouseMove(client::Client& c, int index);
void MJOperMouseDown(client::Client& c, int kind);
void MJOperMouseMove(client::Client& c, int kind);
// Takes the chosen tile at tray place `index` back.
void MJImageClick(client::Client& c, int index);
// The table background's mouse move, as far as the turn controls go: every tile button
// back at its resting top, Cancel and OK in their normal pictures.
void TurnControlsMouseMove(client::Client& c);

// The pass the client makes by itself when the turn's time runs out: a call with kind 8
// and no tiles, and the turn controls hidden. When the player already sent a call this
// turn, nothing more goes out: a turn gets one call.
void AutoPass(client::Client& c);

}  // namespace zindle::game
