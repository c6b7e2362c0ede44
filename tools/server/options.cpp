#include "server/options.h"

#include <charconv>
#include <limits>
#include <random>

#include "server/store_location.h"

namespace zindle::server {

namespace {
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& out) {
    T v{};
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < low || v > high) return false;
    out = v;
    return true;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

std::string Usage() {
    return "usage: zindle-server [options]\n"
           "  --port N            game port (default 4000)\n"
           "  --host ADDRESS      listen on this address only (default: all)\n"
           "  --db FILE|URL       SQLite account file (default zindle-server.db) or\n"
           "                      postgresql://user@host[:port]/dbname; the password comes from\n"
           "                      ZINDLE_DB_PASSWORD, PGPASSWORD or --db-password-file, never the URL\n"
           "  --db-password-file F  first line of F is the database password\n"
           "  --instance NAME     this server's name in a shared database, so that its tables are\n"
           "                      taken up again after a restart (default: host name and port)\n"
           "  --open              create an account at its first login\n"
           "  --starting-coins N  coins of a new account (default 10000)\n"
           "  --bots N            bots a table may take, 0..2 (default 2)\n"
           "  --bot-delay S       seconds a seat stays empty before a bot takes it (default 10)\n"
           "  --bot-think MS      a bot's mean time to make a call, 0..10000 (default 2350)\n"
           "  --seed N            seed of the deals and the bots (default: random)\n"
           "  --turn-seconds S    the client's turn countdown (default 15)\n"
           "  --stake N           room stake (default 100)\n"
           "  --multiplier N      wealth multiplier, 0 for none (default 0)\n"
           "  --grace-seconds S   how long a dropped player's seat is held (default 75)\n"
           "  --reseat-percent P  chance of a random reseating after a hand (default 0)\n"
           "  --anti-cheat        send departures in the anti-cheat room form\n"
           "  --hash-iterations N PBKDF2 rounds for new credentials (default 100000)\n"
           "  --log-level L       error, warn, info or debug (default info)\n"
           "  --http-port N       serve the operator pages on 127.0.0.1:N (default: off)\n"
           "On standard input: kick NAME [text], say TEXT, tables, quit, help.\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options o;
    std::random_device seedSource;
    o.core.seed = (static_cast<std::uint64_t>(seedSource()) << 32) ^ seedSource();
    auto fail = [&](const std::string& why) {
        out.message = why + "\n" + Usage();
        out.failed = true;
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.message = Usage();
            return out;
        } else if (a == "--open") {
            o.core.openRegistration = true;
        } else if (a == "--anti-cheat") {
            o.core.antiCheatRoom = true;
        } else if (a == "--port") {
            if (!value(v) || !ParseNumber<std::uint16_t>(v, 1, 65535, o.port)) return fail("--port needs 1..65535");
        } else if (a == "--host") {
            if (!value(o.host)) return fail("--host needs an address");
        } else if (a == "--db") {
            if (!value(o.db) || o.db.empty()) return fail("--db needs a file name or a postgresql:// location");
            std::string why;
            if (!ParseStoreLocation(o.db, &why)) return fail("--db: " + why);
        } else if (a == "--db-password-file") {
            if (!value(o.dbPasswordFile) || o.dbPasswordFile.empty()) return fail("--db-password-file needs a file");
        } else if (a == "--instance") {
            if (!value(o.instance) || o.instance.empty() || o.instance.size() > 200) return fail("--instance needs a name");
        } else if (a == "--http-port") {
            if (!value(v) || !ParseNumber<std::uint16_t>(v, 1, 65535, o.httpPort)) return fail("--http-port needs 1..65535");
        } else if (a == "--starting-coins") {
            if (!value(v) || !ParseNumber<std::int64_t>(v, 0, std::int64_t{1} << 40, o.core.startingCoins))
                return fail("--starting-coins needs a number");
        } else if (a == "--bots") {
            if (!value(v) || !ParseNumber(v, 0, 2, o.core.maxBotsPerTable)) return fail("--bots needs 0..2");
        } else if (a == "--bot-delay") {
            int s = 0;
            if (!value(v) || !ParseNumber(v, 0, 3600, s)) return fail("--bot-delay needs 0..3600 seconds");
            o.core.botDelayMs = Ms{s} * 1000;
        } else if (a == "--bot-think") {
            Ms mean = 0;
            if (!value(v) || !ParseNumber<Ms>(v, 0, 10000, mean)) return fail("--bot-think needs 0..10000 milliseconds");
            // Half as long again either side of the mean, as the default 1.2 to 3.5 s is.
            o.core.botThinkMinMs = mean / 2;
            o.core.botThinkMaxMs = mean + mean / 2;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber<std::uint64_t>(v, 0, std::numeric_limits<std::uint64_t>::max(), o.core.seed))
                return fail("--seed needs a number");
            o.seeded = true;
        } else if (a == "--turn-seconds") {
            if (!value(v) || !ParseNumber(v, 5, 120, o.core.turnSeconds)) return fail("--turn-seconds needs 5..120");
        } else if (a == "--stake") {
            if (!value(v) || !ParseNumber<std::uint32_t>(v, 1, 100000000, o.core.stake)) return fail("--stake needs 1..100000000");
        } else if (a == "--multiplier") {
            if (!value(v) || !ParseNumber<std::uint32_t>(v, 0, 1000, o.core.multiplier)) return fail("--multiplier needs 0..1000");
        } else if (a == "--grace-seconds") {
            int s = 0;
            if (!value(v) || !ParseNumber(v, 0, 3600, s)) return fail("--grace-seconds needs 0..3600");
            o.core.graceMs = Ms{s} * 1000;
        } else if (a == "--reseat-percent") {
            if (!value(v) || !ParseNumber(v, 0, 100, o.core.reseatPercent)) return fail("--reseat-percent needs 0..100");
        } else if (a == "--hash-iterations") {
            if (!value(v) || !ParseNumber(v, 1000, 10000000, o.hashIterations)) return fail("--hash-iterations needs 1000..10000000");
        } else if (a == "--log-level") {
            if (!value(v)) return fail("--log-level needs a level");
            const auto level = ParseLogLevel(v);
            if (!level) return fail("--log-level needs error, warn, info or debug");
            o.logLevel = *level;
        } else {
            return fail("unknown option " + a);
        }
    }
    out.options = o;
    return out;
}

OperatorCommand ParseOperatorLine(const std::string& raw) {
    OperatorCommand c;
    const std::string line = Trim(raw);
    if (line.empty()) return c;
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
    if (verb == "kick") {
        const auto nameEnd = rest.find(' ');
        c.name = rest.substr(0, nameEnd);
        c.text = nameEnd == std::string::npos ? std::string() : Trim(rest.substr(nameEnd + 1));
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
