#pragma once
// The command line of zindle-server and the operator's commands on standard input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/manual_page.h"
#include "server/logger.h"
#include "server/server_core.h"

namespace zindle::server {

struct Options {
    std::string host;  // empty: every interface
    std::uint16_t port = 4000;
    std::string db = "zindle-server.db";  // a file, or postgresql://user@host[:port]/dbname
    std::string dbPasswordFile;            // PostgreSQL: the password's file (else the environment)
    std::string instance;                  // names this server's tables in a shared database
    std::string journal;                   // settled hands the database has not taken; empty: the default
    std::uint16_t httpPort = 0;  // 0: no web pages
    LogLevel logLevel = LogLevel::Info;
    bool seeded = false;
    int hashIterations = 100000;
    ServerConfig core;
};

struct ParsedOptions {
    std::optional<Options> options;  // nothing: print `message` and stop
    std::string message;
    bool failed = false;             // the message is an error, not the help text
};

// args without the program name. `--config FILE` reads settings from an options file
// first (server/options_file.h); the command line's own options override them.
ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string Usage();
// Every option as --help and the manual page describe it.
std::vector<tools::OptionDoc> ServerOptionDocs();

struct OperatorCommand {
    enum class Verb { None, Kick, Say, Tables, Quit, Help, Unknown } verb = Verb::None;
    std::string name;
    std::string text;
};
OperatorCommand ParseOperatorLine(const std::string& line);
// The operator's commands as the manual page describes them, and the one line `help` prints.
std::vector<tools::ManItem> OperatorCommandDocs();
std::string OperatorHelp();

}  // namespace zindle::server
