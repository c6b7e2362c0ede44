#include "lobby/lobby_options.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace zindle::lobby {

namespace {
// The first line of the file, without its line ending.
bool ReadSecretFile(const std::string& path, std::string* out) {
    // A folder opens and reads as an empty file; a pipe (`<(...)`) is welcome.
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    if (in.bad()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *out = std::move(line);
    return true;
}
}  // namespace

std::string LobbyUsage() {
    return "usage: zindle-lobby [options]\n"
           "  --headless              no window: commands on standard input (launch, send N, quit),\n"
           "                          one line per event on standard output; ends when the client does\n"
           "  --no-launch             do not launch the client at start\n"
           "  --client PATH           the client program (default: ../zindle/zindle beside zindle-lobby)\n"
           "  --title TEXT            lobby title, also the channel's name (default Quillon山庄)\n"
           "  --caption TEXT          the table window's caption (default zindle)\n"
           "  --user NAME             user name (default player1)\n"
           "  --credential-file FILE  the credential is the file's first line\n"
           "                          (default: $ZINDLE_LOBBY_CREDENTIAL, else \"secret\")\n"
           "  --host HOST             game server host (default 127.0.0.1)\n"
           "  --port N                game server port, 1..32767 (default 4000)\n"
           "  --location TEXT         location shown on the table (default 杭州)\n"
           "  --proxy-type N          0 direct, 5 SOCKS5 (default 0)\n"
           "  --proxy-host HOST       proxy host\n"
           "  --proxy-port N          proxy port (default 0)\n"
           "  --proxy-user NAME       proxy user\n"
           "  --proxy-password-file FILE\n"
           "                          the proxy password is the file's first line\n"
           "                          (default: $ZINDLE_LOBBY_PROXY_PASSWORD, else empty)\n"
           "  --watch-table N         launch a watcher of table N instead of a player\n"
           "  --watch-player ID       launch a watcher of the table where player ID sits\n";
}

ParsedLobbyOptions ParseLobbyOptions(const std::vector<std::string>& args, const std::string& programDir,
                                     const EnvLookup& env) {
    ParsedLobbyOptions out;
    LobbyOptions o;
    o.clientProgram = (std::filesystem::path(programDir) / ".." / "zindle" / "zindle").lexically_normal().string();
    auto fail = [&](const std::string& why) {
        out.message = "zindle-lobby: " + why + "\n" + LobbyUsage();
        out.failed = true;
        return out;
    };

    std::set<std::string> given;
    std::string credentialFile;
    std::string proxyPasswordFile;
    std::string watchTable;
    std::string watchPlayer;
    const std::map<std::string, std::string*> valued = {
        {"--client", &o.clientProgram},
        {"--title", &o.line.lobbyTitle},
        {"--caption", &o.line.windowCaption},
        {"--user", &o.line.userName},
        {"--credential-file", &credentialFile},
        {"--host", &o.line.serverHost},
        {"--port", &o.line.serverPort},
        {"--location", &o.line.location},
        {"--proxy-type", &o.line.proxyType},
        {"--proxy-host", &o.line.proxyHost},
        {"--proxy-port", &o.line.proxyPort},
        {"--proxy-user", &o.line.proxyUser},
        {"--proxy-password-file", &proxyPasswordFile},
        {"--watch-table", &watchTable},
        {"--watch-player", &watchPlayer},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
            out.message = LobbyUsage();
            return out;
        }
        if (name == "--credential" || name == "--proxy-password") {
            return fail(name + " is not taken as an argument, where other users can read it: use " +
                        (name == "--credential" ? "--credential-file or $ZINDLE_LOBBY_CREDENTIAL"
                                                : "--proxy-password-file or $ZINDLE_LOBBY_PROXY_PASSWORD"));
        }
        if (name == "--headless" || name == "--no-launch") {
            if (inlineValue) return fail(name + " takes no value");
            if (name == "--headless") o.headless = true;
            if (name == "--no-launch") o.launchAtStart = false;
            continue;
        }
        const auto it = valued.find(name);
        if (it == valued.end()) return fail("unknown argument \"" + args[i] + "\"");
        given.insert(name);
        if (inlineValue) {
            *it->second = *inlineValue;
        } else if (i + 1 < args.size()) {
            *it->second = args[++i];
        } else {
            return fail(name + " needs a value");
        }
    }

    if (o.clientProgram.empty()) return fail("--client needs a program");
    if (given.count("--credential-file") != 0) {
        if (!ReadSecretFile(credentialFile, &o.line.credential))
            return fail("cannot read the credential file " + credentialFile);
    } else if (const char* v = env(kCredentialVariable)) {
        o.line.credential = v;
    }
    if (given.count("--proxy-password-file") != 0) {
        if (!ReadSecretFile(proxyPasswordFile, &o.line.proxyPassword))
            return fail("cannot read the proxy password file " + proxyPasswordFile);
    } else if (const char* v = env(kProxyPasswordVariable)) {
        o.line.proxyPassword = v;
    }
    if (const std::string why = CheckClientLineFields(o.line); !why.empty()) return fail(why);
    const bool table = given.count("--watch-table") != 0;
    const bool player = given.count("--watch-player") != 0;
    if (table && player) return fail("--watch-table and --watch-player exclude each other");
    if (table || player) {
        std::string why;
        o.watch = table ? ParseWatchTarget("table", watchTable, &why) : ParseWatchTarget("player", watchPlayer, &why);
        if (!o.watch) return fail((table ? "--watch-table: " : "--watch-player: ") + why);
    }

    out.options = std::move(o);
    return out;
}

}  // namespace zindle::lobby
