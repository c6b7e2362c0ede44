#pragma once
// A JSON snapshot of the client for tools and end-to-end tests that read it from
// outside: the table state and every control of every window.

#include <string>

namespace zindle::client {

class Client;

// Whole, or without the windows (a tool that follows the table state alone, where the
// windows are most of the text).
enum class DumpPart { Whole, WithoutWindows };
std::string StateDumpJson(const Client& c, DumpPart part = DumpPart::Whole);
// Writes the snapshot to a temporary file beside `path`, then renames it over `path`,
// so a reader never sees half a file.
void WriteStateDump(const Client& c, const std::string& path);

}  // namespace zindle::client
