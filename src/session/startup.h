#pragma once
// The table window's start-up: single-instance check, the lobby's command line, the
// login packet and the first connection. Any failure hands control back to the lobby
// and ends the program.

#include <string_view>

namespace zindle::client { class Client; }

namespace zindle::session {

void RunStartup(client::Client& c, std::string_view commandLine);

}  // namespace zindle::session
