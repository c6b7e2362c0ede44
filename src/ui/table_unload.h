#pragma once
// Closing the table window ends the program: the sound stops, every window of the client
// closes, the table's last, and the program ends with status 0.

namespace zindle::client { class Client; }

namespace zindle::ui {

[[noreturn]] void UnloadTable(client::Client& c);

}  // namespace zindle::ui
