#pragma once
// A JSON snapshot of the client for tools and end-to-end tests that read it from
// outside: the table state and every control of every window.

#include <string>

namespace zindle::client {

class Client;

std::string StateDumpJson(const Client& c);
// Writes the snapshot to a temporary file beside `path`, then renames it over `path`,
// so a reader never sees half a file.
void WriteStateDump(const Client& c, const std::string& path);

}  // namespace zindle::client
