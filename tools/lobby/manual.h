#pragma once
// The manual page of zindle-lobby, built from the same option table as its --help.

#include "common/manual_page.h"

namespace zindle::lobby {

tools::ManPage LobbyManual();

}  // namespace zindle::lobby
