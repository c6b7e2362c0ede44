#pragma once
// The command line of zindle-lobby. Secrets (the credential, the proxy password) are never
// taken as arguments, which any user can read in the process list: they come from the
// environment or from a file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/manual_page.h"
#include "lobby/client_line.h"

namespace zindle::lobby {

inline constexpr const char* kCredentialVariable = "ZINDLE_LOBBY_CREDENTIAL";
inline constexpr const char* kProxyPasswordVariable = "ZINDLE_LOBBY_PROXY_PASSWORD";

struct LobbyOptions {
    bool headless = false;
    bool launchAtStart = true;
    std::string clientProgram;
    ClientLineFields line;
    // Given: the client the lobby launches at start watches this instead of playing, and
    // the window's watch controls start with it.
    std::optional<WatchTarget> watch;
};

struct ParsedLobbyOptions {
    std::optional<LobbyOptions> options;  // nothing: print `message` and stop
    std::string message;
    bool failed = false;  // the message is an error, not the help text
};

using EnvLookup = std::function<const char*(const char*)>;

// `args` without the program name; `programDir` is the folder of zindle-lobby itself,
// beside which the staged client is found by default.
ParsedLobbyOptions ParseLobbyOptions(const std::vector<std::string>& args, const std::string& programDir,
                                     const EnvLookup& env);
std::string LobbyUsage();
// Every option as --help and the manual page describe it.
std::vector<tools::OptionDoc> LobbyOptionDocs();

}  // namespace zindle::lobby
