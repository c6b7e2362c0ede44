#pragma once
// The headless lobby's commands, one per line on standard input.

#include <cstdint>
#include <string>

namespace zindle::lobby {

struct ConsoleCommand {
    enum class Verb { Nothing, Launch, Send, Quit, Help, Bad } verb = Verb::Nothing;
    std::uint32_t message = 0;  // Send
    std::string error;          // Bad: what is wrong with the line
};

ConsoleCommand ParseConsoleCommand(const std::string& line);
std::string ConsoleHelp();

}  // namespace zindle::lobby
