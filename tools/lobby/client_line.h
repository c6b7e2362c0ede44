#pragma once
// The one command line the lobby starts the client with: fifteen `$`-terminated fields,
// and for a watcher one more, unterminated: the number of what it watches.

#include <cstdint>
#include <optional>
#include <string>

namespace zindle::lobby {

inline constexpr const char* kDefaultLobbyTitle = "Quillon山庄";

struct ClientLineFields {
    std::string userName = "player1";
    std::string credential = "secret";
    std::string serverHost = "127.0.0.1";
    std::string serverPort = "4000";
    std::string location = "杭州";
    std::string proxyType = "0";
    std::string proxyHost;
    std::string proxyPort = "0";
    std::string proxyUser;
    std::string proxyPassword;
    std::string lobbyTitle = kDefaultLobbyTitle;  // also names the lobby channel
    std::string windowCaption = "zindle";
};

// Empty when the fields make a line the client reads back as they are; otherwise why not.
// A `$` would shift every later field, a line break or other control character would
// not survive the trip, and the client reads the numbers as 16-bit signed integers.
// The message never quotes the credential or the proxy password.
std::string CheckClientLineFields(const ClientLineFields& fields);

// The line, with lobby style 1 so that the client takes the lobby title and caption.
std::string BuildClientLine(const ClientLineFields& fields);

// What a watcher watches: the table a player sits at (seen from that player's seat), or a
// table by its number (seen from its first seat). Both numbers are 1..2147483647.
struct WatchTarget {
    enum class Kind { Player, Table } kind = Kind::Table;
    std::int32_t number = 1;
    bool operator==(const WatchTarget&) const = default;
};

// `kind` is "table" or "player"; nothing, with `error` saying why, for anything else.
std::optional<WatchTarget> ParseWatchTarget(const std::string& kind, const std::string& number, std::string* error);
// "table 3", "player 17".
std::string DescribeWatchTarget(const WatchTarget& target);
// The number a watcher's line ends with: a player's id as it is, a table's number negated,
// so that one number tells the server both what and which.
std::string WatchNumber(const WatchTarget& target);

// The watcher's line: the player's fifteen fields, then the watch number without a `$`,
// which is how the client knows it watches.
std::string BuildWatchLine(const ClientLineFields& fields, const WatchTarget& target);

}  // namespace zindle::lobby
