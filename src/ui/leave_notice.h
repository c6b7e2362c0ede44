#pragma once
// Telling the player that the stay at the table ended (the secondary exit dialog).

#include <string>

namespace zindle::client { class Client; }

namespace zindle::ui {

// Puts the text in the notice, keeps it on top, centres it on the table and shows it.
void ShowLeaveNotice(client::Client& c, const std::string& text);

}  // namespace zindle::ui
