/*
 * Turns the server's argument list into Options. Each option is a spec that pairs its help text
 * with a function that checks and stores its value. ParseOptions first gathers settings, putting
 * the --config file's ahead of the command line's, and then applies them in that order, so a later
 * setting of the same option wins. The same spec table feeds --help, the manual page and the name
 * lookup. ParseOperatorLine splits a line from standard input into one of the operator verbs.
 */
#include "server/options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <random>

#include "server/options_file.h"
#include "server/store_location.h"

namespace zindle::server {

namespace {
// The whole text must be a number inside [low, high], or the call fails and leaves out as it was.
// from_chars takes no leading blanks or '+', and an unsigned T takes no '-', so " 5", "+5" and
// "-1" all fail; "40x" fails because r.ptr stops at 'x'. An empty text fails as well.
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& out) {
    T v{};
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < low || v > high) return false;
    out = v;
    return true;
}

// Strips spaces, tabs, CR and LF from both ends; a line of blanks only gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Both names are also in the spec table, with no apply function, so ParseOptions handles them
// itself and refuses them when they come from an options file.
constexpr const char* kConfigOption = "--config";
constexpr const char* kHelpOption = "--help";

// One option: what --help and the manual say of it, and what it does to the options. `apply`
// gets the value (empty for a switch) and answers why it refuses it, or nothing.
struct OptionSpec {
    tools::OptionDoc doc;
    std::function<std::string(Options&, const std::string&)> apply;
};

// A number option: `value` is read into `field` within [low, high], else `why`.
template <typename T, typename Field>
std::function<std::string(Options&, const std::string&)> Number(Field field, T low, T high, std::string why) {
    // field is a pointer to a member of Options, captured by value, so the same lambda can write
    // into whichever Options ParseOptions passes.
    return [=](Options& o, const std::string& value) {
        return ParseNumber<T>(value, low, high, o.*field) ? std::string() : why;
    };
}
// Like Number, but field points into the ServerConfig held in Options::core.
template <typename T, typename Field>
std::function<std::string(Options&, const std::string&)> CoreNumber(Field field, T low, T high, std::string why) {
    return [=](Options& o, const std::string& value) {
        return ParseNumber<T>(value, low, high, o.core.*field) ? std::string() : why;
    };
}

// Built once, on the first call, and kept for the program's life; the order of the entries is the
// order --help lists them in.
const std::vector<OptionSpec>& Specs() {
    static const std::vector<OptionSpec> specs = {
        {{"--port", "N", "game port (default 4000)", ""},
         Number<std::uint16_t>(&Options::port, 1, 65535, "--port needs 1..65535")},
        {{"--host", "ADDRESS", "listen on this address only (default: all)", ""},
         [](Options& o, const std::string& v) { o.host = v; return std::string(); }},
        {{"--db", "FILE|URL", "SQLite account file (default zindle-server.db) or postgresql://user@host[:port]/dbname",
          "The SQLite file is created readable by its owner only. A PostgreSQL location never carries the "
          "password, which would show in the process list: it comes from --db-password-file, the service's "
          "credential db-password, ZINDLE_DB_PASSWORD or PGPASSWORD, in this order."},
         [](Options& o, const std::string& v) {
             // An empty value is refused before the location is parsed, and o.db keeps its default
             // unless the location parses.
             if (v.empty()) return std::string("--db needs a file name or a postgresql:// location");
             std::string why;
             if (!ParseStoreLocation(v, &why)) return "--db: " + why;
             o.db = v;
             return std::string();
         }},
        {{"--db-password-file", "FILE", "the first line of FILE is the database password", ""},
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("--db-password-file needs a file");
             o.dbPasswordFile = v;
             return std::string();
         }},
        {{"--journal", "FILE", "where settled hands wait while the database is away (default: beside the SQLite "
                               "file, or in the state folder or the working folder for PostgreSQL)",
          "Every hand a player was shown as settled is booked: while the database cannot be reached, hands are "
          "kept in FILE (synced to the disk) and booked in order, once each, when it is back, also by the next run."},
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("--journal needs a file");
             o.journal = v;
             return std::string();
         }},
        {{"--instance", "NAME", "this server's name in a shared database (default: host name and port)",
          "The tables a server leaves are taken up again by the server of the same name after a restart."},
         [](Options& o, const std::string& v) {
             // Names of more than 200 characters are refused as well as empty ones.
             if (v.empty() || v.size() > 200) return std::string("--instance needs a name");
             o.instance = v;
             return std::string();
         }},
        {{"--open", "", "create an account at its first login", ""},
         [](Options& o, const std::string&) { o.core.openRegistration = true; return std::string(); }},
        {{"--starting-coins", "N", "coins of a new account (default 10000)", ""},
         CoreNumber<std::int64_t>(&ServerConfig::startingCoins, 0, std::int64_t{1} << 40, "--starting-coins needs a number")},
        {{"--bots", "N", "bots a table may take, 0..2 (default 2)", ""},
         CoreNumber<int>(&ServerConfig::maxBotsPerTable, 0, 2, "--bots needs 0..2")},
        {{"--bot-delay", "S", "seconds a seat stays empty before a bot takes it (default 10)", ""},
         [](Options& o, const std::string& v) {
             // Read as whole seconds and stored as milliseconds: 3600 becomes 3,600,000.
             int s = 0;
             if (!ParseNumber(v, 0, 3600, s)) return std::string("--bot-delay needs 0..3600 seconds");
             o.core.botDelayMs = Ms{s} * 1000;
             return std::string();
         }},
        {{"--bot-think", "MS", "a bot's mean time to make a call, 0..10000 (default 2350)",
          "A bot takes between half of it and half as long again."},
         [](Options& o, const std::string& v) {
             Ms mean = 0;
             if (!ParseNumber<Ms>(v, 0, 10000, mean)) return std::string("--bot-think needs 0..10000 milliseconds");
             // Half as long again either side of the mean, as the default 1.2 to 3.5 s is.
             o.core.botThinkMinMs = mean / 2;
             // Integer halving: a mean of 2351 gives a minimum of 1175 and a maximum of 2351 +
             // 1175 = 3526; a mean of 0 gives 0 for both.
             o.core.botThinkMaxMs = mean + mean / 2;
             return std::string();
         }},
        {{"--seed", "N", "seed of the deals and the bots (default: random)", ""},
         [](Options& o, const std::string& v) {
             // Parsed straight over the random seed that ParseOptions drew; seeded records that a
             // seed was given.
             if (!ParseNumber<std::uint64_t>(v, 0, std::numeric_limits<std::uint64_t>::max(), o.core.seed))
                 return std::string("--seed needs a number");
             o.seeded = true;
             return std::string();
         }},
        {{"--turn-seconds", "S", "the client's turn countdown, 5..120 (default 15)", ""},
         CoreNumber<int>(&ServerConfig::turnSeconds, 5, 120, "--turn-seconds needs 5..120")},
        {{"--stake", "N", "room stake (default 100)", ""},
         CoreNumber<std::uint32_t>(&ServerConfig::stake, 1, 100000000, "--stake needs 1..100000000")},
        {{"--multiplier", "N", "wealth multiplier, 0 for none (default 0)", ""},
         CoreNumber<std::uint32_t>(&ServerConfig::multiplier, 0, 1000, "--multiplier needs 0..1000")},
        {{"--grace-seconds", "S", "how long a dropped player's seat is held (default 75)", ""},
         [](Options& o, const std::string& v) {
             // Same seconds-to-milliseconds rule as --bot-delay.
             int s = 0;
             if (!ParseNumber(v, 0, 3600, s)) return std::string("--grace-seconds needs 0..3600");
             o.core.graceMs = Ms{s} * 1000;
             return std::string();
         }},
        {{"--pending-logins-per-address", "N", "logins of one address waiting to be checked at once, 0 for any (default 8)",
          "More are refused without hashing anything, so that one address cannot keep everyone else's logins waiting."},
         [](Options& o, const std::string& v) {
             // T is deduced from both bounds and the field alike, so all three must be of one type
             // for this call to compile.
             if (!ParseNumber(v, 0, 1000000, o.core.addressLimits.maxPendingLogins))
                 return std::string("--pending-logins-per-address needs 0..1000000");
             return std::string();
         }},
        {{"--new-accounts-per-address", "N", "accounts one address may create in ten minutes, 0 for any (default 20)",
          "With --open: a new name from an address that made this many accounts in the last ten minutes is refused."},
         [](Options& o, const std::string& v) {
             if (!ParseNumber(v, 0, 1000000, o.core.addressLimits.maxNewAccounts))
                 return std::string("--new-accounts-per-address needs 0..1000000");
             return std::string();
         }},
        {{"--reseat-percent", "P", "chance of a random reseating after a hand (default 0)", ""},
         CoreNumber<int>(&ServerConfig::reseatPercent, 0, 100, "--reseat-percent needs 0..100")},
        {{"--max-watchers", "N", "watchers a table takes beside its players, 0..1000 (default 20)",
          "A watcher's login names a player or a table; past this many at that table it is refused."},
         CoreNumber<int>(&ServerConfig::maxWatchersPerTable, 0, 1000, "--max-watchers needs 0..1000")},
        {{"--anti-cheat", "", "send departures in the anti-cheat room form", ""},
         [](Options& o, const std::string&) { o.core.antiCheatRoom = true; return std::string(); }},
        {{"--hash-iterations", "N", "PBKDF2 rounds for new credentials (default 100000)", ""},
         Number<int>(&Options::hashIterations, 1000, 10000000, "--hash-iterations needs 1000..10000000")},
        {{"--log-level", "L", "error, warn, info or debug (default info)", ""},
         [](Options& o, const std::string& v) {
             // An unrecognised level leaves logLevel at its current value and refuses the option.
             const auto level = ParseLogLevel(v);
             if (!level) return std::string("--log-level needs error, warn, info or debug");
             o.logLevel = *level;
             return std::string();
         }},
        {{"--http-port", "N", "serve the operator pages on 127.0.0.1:N (default: off)",
          "The rules page and the pages of the client's web panels."},
         Number<std::uint16_t>(&Options::httpPort, 1, 65535, "--http-port needs 1..65535")},
        {{kConfigOption, "FILE", "read options from FILE first, one \"name = value\" a line",
          "The names are those of the options without their dashes; a switch is given alone or as "
          "\"name = true\". Lines starting with # are comments. Options on the command line come after "
          "the file's and so override them."},
         nullptr},
        {{kHelpOption, "", "print this help and exit", ""}, nullptr},
    };
    return specs;
}

// Linear search by the exact name, dashes included; "-h" is not in the table, so ParseOptions
// checks for it first.
const OptionSpec* Find(const std::string& name) {
    for (const OptionSpec& s : Specs())
        if (s.doc.name == name) return &s;
    return nullptr;
}

}  // namespace

// Includes --config and --help, which have no apply function but still appear in the help and the
// manual.
std::vector<tools::OptionDoc> ServerOptionDocs() {
    std::vector<tools::OptionDoc> docs;
    for (const OptionSpec& s : Specs()) docs.push_back(s.doc);
    return docs;
}

std::vector<tools::ManItem> OperatorCommandDocs() {
    return {
        {"kick NAME [text]", "Takes the player NAME off the server, with the text as the reason shown to them."},
        {"say TEXT", "Sends TEXT to every table as a system line."},
        {"tables", "Lists the tables, their seats (with each player's id) and hands, and their watchers, on "
                   "standard error."},
        {"quit", "Stops the server as SIGTERM does."},
        {"help", "Lists the commands."},
    };
}

// The first term follows "commands:" after a space and every later one after ", ", which gives
// "commands: kick NAME [text], say TEXT, tables, quit, help".
std::string OperatorHelp() {
    std::string out = "commands:";
    for (const tools::ManItem& c : OperatorCommandDocs()) out += (out.back() == ':' ? " " : ", ") + c.term;
    return out;
}

std::string Usage() {
    return "usage: zindle-server [options]\n" + tools::OptionHelp(ServerOptionDocs()) + "On standard input, " +
           OperatorHelp() + ".\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options o;
    std::random_device seedSource;
    // Two draws from random_device fill the high and low 32 bits of the 64-bit seed; --seed later
    // overwrites it.
    o.core.seed = (static_cast<std::uint64_t>(seedSource()) << 32) ^ seedSource();
    // Returns out with no options, so the caller prints the reason followed by the usage text and
    // stops.
    auto fail = [&](const std::string& why) {
        out.message = why + "\n" + Usage();
        out.failed = true;
        return out;
    };

    // The options file's settings come first, so that the command line overrides them.
    std::vector<OptionSetting> settings;
    std::vector<OptionSetting> fromCommandLine;
    bool haveConfig = false;
    // First pass: every argument must be a known option name, and an option that takes a value
    // consumes the next argument as it stands, even one that starts with dashes. --help or -h
    // returns the usage at once, without failing and without looking at the arguments after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == kHelpOption || a == "-h") {
            out.message = Usage();
            return out;
        }
        const OptionSpec* entry = Find(a);
        if (entry == nullptr) return fail("unknown option " + a);
        // An empty where marks a setting from the command line, so its errors carry no "FILE:LINE:
        // " prefix.
        OptionSetting s{a, "", ""};
        if (!entry->doc.argument.empty()) {
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            s.value = args[++i];
        }
        // The file is read on the spot and its settings go into settings, while the command line's
        // own settings wait in fromCommandLine and are appended after them. So "--port 5000
        // --config f" still ends with port 5000, even if f sets the port.
        if (a == kConfigOption) {
            if (haveConfig) return fail("--config can be given once");
            haveConfig = true;
            std::string why;
            const auto fileSettings = ReadOptionsFile(s.value, &why);
            if (!fileSettings) return fail(why);
            settings.insert(settings.end(), fileSettings->begin(), fileSettings->end());
            continue;
        }
        fromCommandLine.push_back(std::move(s));
    }
    settings.insert(settings.end(), fromCommandLine.begin(), fromCommandLine.end());

    // Second pass: settings are applied in order, so for an option given twice, the last value
    // stays.
    for (const OptionSetting& s : settings) {
        const OptionSpec* entry = Find(s.name);
        const std::string where = s.where.empty() ? std::string() : s.where + ": ";
        // Only a file setting can get here with an unknown name, since the first pass checked
        // every name from the command line; substr(2) drops the dashes that ParseOptionsText
        // added.
        if (entry == nullptr) return fail(where + "unknown option " + s.name.substr(2));
        // On the command line, --help has already returned and --config is skipped with continue,
        // so this refuses them only when they come from a file.
        if (entry->apply == nullptr) return fail(where + s.name.substr(2) + " cannot be set in an options file");
        // A switch given as "false" is skipped and keeps its default; an empty value or "true"
        // applies it. A switch from the command line always has an empty value.
        if (entry->doc.argument.empty()) {
            if (s.value == "false") continue;
            if (!s.value.empty() && s.value != "true") return fail(where + s.name.substr(2) + " is a switch: true or false");
        }
        if (const std::string why = entry->apply(o, s.value); !why.empty()) return fail(where + why);
    }
    // options is filled only when every setting was applied without a refusal.
    out.options = o;
    return out;
}

OperatorCommand ParseOperatorLine(const std::string& raw) {
    OperatorCommand c;
    const std::string line = Trim(raw);
    // A blank line gives Verb::None, which is kept apart from Verb::Unknown.
    if (line.empty()) return c;
    // Only a space splits the verb from the rest, so "kick\tbob" is one unknown verb, and verbs
    // are matched case-sensitively. Example: "  kick bob  too slow " trims to "kick bob  too
    // slow", which gives the verb "kick", the name "bob" and the text "too slow".
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
    if (verb == "kick") {
        const auto nameEnd = rest.find(' ');
        c.name = rest.substr(0, nameEnd);
        c.text = nameEnd == std::string::npos ? std::string() : Trim(rest.substr(nameEnd + 1));
        // kick with no name and say with no text are both reported as Unknown.
        c.verb = c.name.empty() ? OperatorCommand::Verb::Unknown : OperatorCommand::Verb::Kick;
    } else if (verb == "say") {
        c.text = rest;
        c.verb = rest.empty() ? OperatorCommand::Verb::Unknown : OperatorCommand::Verb::Say;
    } else if (verb == "tables") {
        c.verb = OperatorCommand::Verb::Tables;
    } else if (verb == "quit") {
        c.verb = OperatorCommand::Verb::Quit;
    } else if (verb == "help") {
        c.verb = OperatorCommand::Verb::Help;
    } else {
        c.verb = OperatorCommand::Verb::Unknown;
    }
    return c;
}

}  // namespace zindle::server
