/*
 * Splits a console line into whitespace-separated words and maps them to a ConsoleCommand. An
 * empty line is Nothing, and every error message ends with the command list. The watch arguments
 * go through ParseWatchTarget, so the console and the lobby's other callers accept the same
 * targets.
 */
#include "lobby/console_commands.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace zindle::lobby {

std::string ConsoleHelp() {
    return "commands: launch, watch table N, watch player ID, send N (0..4294967295), quit, help";
}

ConsoleCommand ParseConsoleCommand(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // `>>` splits on any run of whitespace, so extra blanks or tabs make no difference.
    for (std::string w; in >> w;) words.push_back(w);

    ConsoleCommand c;
    // Marks the command Bad and returns a copy of it, so each check can `return bad(...)` in one
    // line.
    auto bad = [&](const std::string& why) {
        c.verb = ConsoleCommand::Verb::Bad;
        c.error = why + " (" + ConsoleHelp() + ")";
        return c;
    };
    // An empty or all-blank line stays Verb::Nothing, which Run ignores.
    if (words.empty()) return c;
    const std::string& verb = words[0];
    if (verb == "launch" || verb == "quit" || verb == "help") {
        if (words.size() != 1) return bad(verb + " takes nothing after it");
        c.verb = verb == "launch" ? ConsoleCommand::Verb::Launch
                 : verb == "quit" ? ConsoleCommand::Verb::Quit
                                  : ConsoleCommand::Verb::Help;
        return c;
    }
    if (verb == "watch") {
        if (words.size() != 3) return bad("watch takes table N or player ID");
        std::string why;
        const auto target = ParseWatchTarget(words[1], words[2], &why);
        if (!target) return bad(why);
        c.verb = ConsoleCommand::Verb::Watch;
        c.watch = *target;
        return c;
    }
    if (verb == "send") {
        if (words.size() != 2) return bad("send takes one message number");
        const std::string& n = words[1];
        std::uint32_t v = 0;
        // The parse goes straight into uint32, so "0" to "4294967295" pass. "-1", "12a" and
        // anything larger fail, and an overflow sets `ec`.
        const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size())
            return bad("\"" + n + "\" is not a message number");
        c.verb = ConsoleCommand::Verb::Send;
        c.message = v;
        return c;
    }
    return bad("unknown command \"" + verb + "\"");
}

}  // namespace zindle::lobby
