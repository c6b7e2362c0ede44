/*
 * Parses zindle-lobby's arguments into LobbyOptions. One table, Specs, drives both the help text
 * and the parsing: each value option carries a function that picks the string it writes inside a
 * Targets bundle, so the parser needs no code of its own per option. Values are accepted as
 * --name=value or as --name value, and the switches and help are handled by name before the table
 * lookup. After the loop the secrets are read from files or the environment, the client line
 * fields are checked, and at most one watch target is parsed. A failure returns the message with
 * the usage appended and failed set.
 */
#include "lobby/lobby_options.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace zindle::lobby {

namespace {
// The first line of the file, without its line ending.
bool ReadSecretFile(const std::string& path, std::string* out) {
    // A folder opens and reads as an empty file; a pipe (`<(...)`) is welcome.
    std::error_code ec;
    // The error_code overload does not throw; a missing path gives false here and fails at the
    // open instead.
    if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    // Only badbit fails: an empty file yields an empty string and true.
    if (in.bad()) return false;
    // Strips a trailing CR, so a file saved with CRLF endings gives the same secret.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *out = std::move(line);
    return true;
}

// What a value option sets: a field of the options, or one of the secret files.
struct Targets {
    // References to ParseLobbyOptions' locals; secret file paths and watch values stay raw text
    // until every argument has been read.
    LobbyOptions& options;
    std::string& credentialFile;
    std::string& proxyPasswordFile;
    std::string& watchTable;
    std::string& watchPlayer;
};

struct LobbyOptionSpec {
    tools::OptionDoc doc;
    // Returns a reference so the parser can assign straight into the chosen field.
    std::string& (*field)(Targets&);  // null: a switch or --help
};

const std::vector<LobbyOptionSpec>& Specs() {
    // Built once on first use; LobbyOptionDocs keeps this order.
    static const std::vector<LobbyOptionSpec> specs = {
        {{"--headless", "", "no window: commands on standard input (launch, watch, send N, quit), one line per event on "
                            "standard output; ends when the client does",
          "Needs no display."},
         nullptr},
        {{"--no-launch", "", "do not launch the client at start", ""}, nullptr},
        {{"--client", "PATH", "the client program (default: ../zindle/zindle beside zindle-lobby)",
          "An installed lobby finds the installed client this way."},
         [](Targets& t) -> std::string& { return t.options.clientProgram; }},
        {{"--title", "TEXT", std::string("lobby title, also the channel's name (default ") + kDefaultLobbyTitle + ")",
          "The client finds its lobby by this title."},
         [](Targets& t) -> std::string& { return t.options.line.lobbyTitle; }},
        {{"--caption", "TEXT", "the table window's caption (default zindle)", ""},
         [](Targets& t) -> std::string& { return t.options.line.windowCaption; }},
        {{"--user", "NAME", "user name (default player1)", "Single-byte characters only."},
         [](Targets& t) -> std::string& { return t.options.line.userName; }},
        {{"--credential-file", "FILE", "the credential is the file's first line (default: $ZINDLE_LOBBY_CREDENTIAL, "
                                       "else \"secret\")",
          "The credential is never taken as an argument, which other users could read in the process list."},
         [](Targets& t) -> std::string& { return t.credentialFile; }},
        {{"--host", "HOST", "game server host (default 127.0.0.1)", ""},
         [](Targets& t) -> std::string& { return t.options.line.serverHost; }},
        {{"--port", "N", "game server port, 1..32767 (default 4000)", ""},
         [](Targets& t) -> std::string& { return t.options.line.serverPort; }},
        {{"--location", "TEXT", "location shown on the table (default 杭州)", ""},
         [](Targets& t) -> std::string& { return t.options.line.location; }},
        {{"--proxy-type", "N", "0 direct, 5 SOCKS5 (default 0)", ""},
         [](Targets& t) -> std::string& { return t.options.line.proxyType; }},
        {{"--proxy-host", "HOST", "proxy host", ""}, [](Targets& t) -> std::string& { return t.options.line.proxyHost; }},
        {{"--proxy-port", "N", "proxy port (default 0)", ""},
         [](Targets& t) -> std::string& { return t.options.line.proxyPort; }},
        {{"--proxy-user", "NAME", "proxy user", ""}, [](Targets& t) -> std::string& { return t.options.line.proxyUser; }},
        {{"--proxy-password-file", "FILE",
          "the proxy password is the file's first line (default: $ZINDLE_LOBBY_PROXY_PASSWORD, else empty)", ""},
         [](Targets& t) -> std::string& { return t.proxyPasswordFile; }},
        {{"--watch-table", "N", "launch a watcher of table N instead of a player", "N is 1..2147483647."},
         [](Targets& t) -> std::string& { return t.watchTable; }},
        {{"--watch-player", "ID", "launch a watcher of the table where player ID sits", ""},
         [](Targets& t) -> std::string& { return t.watchPlayer; }},
        {{"--help", "", "print this help and exit", ""}, nullptr},
    };
    return specs;
}

const LobbyOptionSpec* Find(const std::string& name) {
    // Matches the exact name only, without any =value part.
    for (const LobbyOptionSpec& s : Specs())
        if (s.doc.name == name) return &s;
    return nullptr;
}
}  // namespace

std::vector<tools::OptionDoc> LobbyOptionDocs() {
    std::vector<tools::OptionDoc> docs;
    for (const LobbyOptionSpec& s : Specs()) docs.push_back(s.doc);
    return docs;
}

std::string LobbyUsage() { return "usage: zindle-lobby [options]\n" + tools::OptionHelp(LobbyOptionDocs()); }

ParsedLobbyOptions ParseLobbyOptions(const std::vector<std::string>& args, const std::string& programDir,
                                     const EnvLookup& env) {
    ParsedLobbyOptions out;
    LobbyOptions o;
    // The default client sits beside the program's folder: a programDir of /opt/z/bin gives
    // /opt/z/zindle/zindle after normalising.
    o.clientProgram = (std::filesystem::path(programDir) / ".." / "zindle" / "zindle").lexically_normal().string();
    // Returns a copy of out whose options is still empty, so each failure site can simply return
    // fail(...).
    auto fail = [&](const std::string& why) {
        out.message = "zindle-lobby: " + why + "\n" + LobbyUsage();
        out.failed = true;
        return out;
    };

    // Which value options appeared; an option given with an empty value still counts.
    std::set<std::string> given;
    std::string credentialFile;
    std::string proxyPasswordFile;
    std::string watchTable;
    std::string watchPlayer;
    Targets targets{o, credentialFile, proxyPasswordFile, watchTable, watchPlayer};

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with -- are split, at the first '=': --title=a=b gives the name
        // --title and the value a=b.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Help is returned as soon as it is met, and arguments after it are not checked.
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
        const LobbyOptionSpec* entry = Find(name);
        // Unknown names are reported as typed, =value included.
        if (entry == nullptr || entry->field == nullptr) return fail("unknown argument \"" + args[i] + "\"");
        given.insert(name);
        std::string& field = entry->field(targets);
        if (inlineValue) {
            // A repeated option keeps its last value.
            field = *inlineValue;
        } else if (i + 1 < args.size()) {
            field = args[++i];
        } else {
            return fail(name + " needs a value");
        }
    }

    // --client= or --client "" clears the default path.
    if (o.clientProgram.empty()) return fail("--client needs a program");
    // A given file wins over the environment; without the option the variable is used if set, and
    // with neither the field keeps its initial value.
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
    // Both watch options are rejected even when one of them is empty.
    if (table && player) return fail("--watch-table and --watch-player exclude each other");
    if (table || player) {
        std::string why;
        // ParseWatchTarget gets the kind name and the raw text; when it returns nothing, why holds
        // the reason.
        o.watch = table ? ParseWatchTarget("table", watchTable, &why) : ParseWatchTarget("player", watchPlayer, &why);
        if (!o.watch) return fail((table ? "--watch-table: " : "--watch-player: ") + why);
    }

    out.options = std::move(o);
    return out;
}

}  // namespace zindle::lobby
