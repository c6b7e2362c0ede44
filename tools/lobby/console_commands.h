#pragma once
// The headless lobby's commands, one per line on standard input.

#include <cstdint>
#include <string>

#include "lobby/client_line.h"

namespace zindle::lobby {

struct ConsoleCommand {
    enum class Verb { Nothing, Launch, Watch, Send, Quit, Help, Bad } verb = Verb::Nothing;
    std::uint32_t message = 0;  // Send
    WatchTarget watch;          // Watch
    std::string error;          // Bad: what is wrong with the line
};

ConsoleCommand ParseConsoleCommand(const std::string& line);
std::string ConsoleHelp();

}  // namespace zindle::lobby
