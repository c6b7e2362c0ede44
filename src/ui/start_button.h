#pragma once
// The start button of the button bar (AnNiu(2)): declares the local player ready for the
// next hand. It is locked from the moment it is pressed (or a hand starts) until the table
// lets a new hand begin.

namespace zindle::client { class Client; }

namespace zindle::ui {

// The start button's pictures (entries of the button pictures): the first hand at this
// table has its own pair.
int StartButtonNormalPic(const client::Client& c);
int StartButtonHoverPic(const client::Client& c);

enum class StartPress {
    Ignored,       // locked, or not at a table
    Ready,         // the ready packet is queued
    SitDownFirst,  // the server had sent the player away: the client must sit down again
};

// A click on the start button.
StartPress PressStartButton(client::Client& c);

}  // namespace zindle::ui
