/*
 * Turns the text given as a store location into a StoreLocation, and fills in a PostgreSQL
 * password from outside that text. Text without either PostgreSQL prefix is taken whole as an
 * SQLite file name. The rest is split into user, host, optional port and database, and any piece
 * that cannot be taken whole is refused. LoadStorePassword runs after parsing and changes only
 * PostgreSQL locations.
 */
#include "server/store_location.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace zindle::server {

namespace {
constexpr const char* kScheme = "postgresql://";
constexpr const char* kShortScheme = "postgres://";
}  // namespace

std::string StoreLocation::Describe() const {
    if (kind == Kind::Sqlite) return path;
    return "postgresql://" + user + "@" + host + ":" + std::to_string(port) + "/" + database;
}

std::optional<StoreLocation> ParseStoreLocation(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<StoreLocation> {
        if (error) *error = why;
        return std::nullopt;
    };
    StoreLocation out;
    std::string rest;
    // rfind from position 0 can only match at the start, so this is a starts-with test.
    if (text.rfind(kScheme, 0) == 0) {
        rest = text.substr(std::string(kScheme).size());
    } else if (text.rfind(kShortScheme, 0) == 0) {
        rest = text.substr(std::string(kShortScheme).size());
    } else {
        // Any other text is the file name exactly as given; only an empty one is refused.
        if (text.empty()) return fail("the account file needs a name");
        out.path = text;
        return out;
    }
    out.kind = StoreLocation::Kind::Postgres;
    // The first slash ends the authority, so 'app@db:5433/game' gives authority 'app@db:5433' and
    // database 'game'.
    const auto slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size())
        return fail("a PostgreSQL location needs a database: postgresql://user@host/dbname");
    out.database = rest.substr(slash + 1);
    if (out.database.find_first_of("/?#@:") != std::string::npos) return fail("the database name is not plain");
    std::string authority = rest.substr(0, slash);
    // The last @ splits user from host, so the user part may itself hold an @.
    const auto at = authority.rfind('@');
    if (at == std::string::npos) return fail("a PostgreSQL location needs a user: postgresql://user@host/dbname");
    out.user = authority.substr(0, at);
    if (out.user.find(':') != std::string::npos)
        return fail("no password on the command line: put it in ZINDLE_DB_PASSWORD or a --db-password-file");
    if (out.user.empty()) return fail("a PostgreSQL location needs a user");
    std::string hostPort = authority.substr(at + 1);
    const auto colon = hostPort.rfind(':');
    // The port is cut off only when no ']' appears, so the colons of a bracketed IPv6 host are not
    // taken for a port.
    if (colon != std::string::npos && hostPort.find(']') == std::string::npos) {
        const std::string portText = hostPort.substr(colon + 1);
        int port = 0;
        // Every character must be used and the value must lie in 1..65535: '5433' passes, while
        // '', '54x' and '70000' are refused.
        const auto r = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (r.ec != std::errc() || r.ptr != portText.data() + portText.size() || port < 1 || port > 65535)
            return fail("the PostgreSQL port must be 1..65535");
        out.port = port;
        hostPort = hostPort.substr(0, colon);
    }
    // '[::1]' is stored as '::1'.
    if (hostPort.size() > 2 && hostPort.front() == '[' && hostPort.back() == ']')
        hostPort = hostPort.substr(1, hostPort.size() - 2);
    if (hostPort.empty()) return fail("a PostgreSQL location needs a host");
    out.host = hostPort;
    return out;
}

bool LoadStorePassword(StoreLocation& location, const std::string& passwordFile, std::string* error) {
    if (location.kind != StoreLocation::Kind::Postgres) return true;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in) {
            if (error) *error = "cannot read the password file " + passwordFile;
            return false;
        }
        // Only the first line counts; getline drops the '\n' and the loop trims a trailing '\r',
        // so 'secret\r' becomes 'secret'.
        std::getline(in, location.password);
        while (!location.password.empty() && (location.password.back() == '\r' || location.password.back() == '\n'))
            location.password.pop_back();
        return true;
    }
    // With neither variable set, the password is left as it was and the call still succeeds.
    if (const char* p = std::getenv("ZINDLE_DB_PASSWORD")) {
        location.password = p;
    } else if (const char* q = std::getenv("PGPASSWORD")) {
        location.password = q;
    }
    return true;
}

}  // namespace zindle::server
