#pragma once
// The addresses the client loads or hands to the user's browser: http and https only, so
// a page the server names can never open a file or a program on the player's machine.

#include <string>

namespace zindle::web {

bool IsWebAddress(const std::string& url);

}  // namespace zindle::web
