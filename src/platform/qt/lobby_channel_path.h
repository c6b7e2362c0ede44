#pragma once
// Where the lobby channel and the client lock live. Other programs (the lobby, the
// end-to-end tests) compute the same paths, so this header carries no Qt types.

#include <string>

namespace zindle::platform::qt {

// `$XDG_RUNTIME_DIR/zindle` when XDG_RUNTIME_DIR is set and non-empty, else
// `/tmp/zindle-<uid>`.
std::string ZindleRuntimeDir();

// Creates the runtime folder (mode 0700) when it is missing and checks that it is a real
// folder (not a link) owned by this user that grants nothing to group or others. Only
// then is it safe to meet the lobby there. Writes the folder's path to `dirOut` (when
// given) in every case.
bool EnsurePrivateRuntimeDir(std::string* dirOut);

// `<runtime dir>/lobby-<h>.sock`, h = first 16 lower-case hex digits of SHA-256 over the
// UTF-8 bytes of the lobby window's title.
std::string LobbySocketPath(const std::string& titleUtf8);

}  // namespace zindle::platform::qt
