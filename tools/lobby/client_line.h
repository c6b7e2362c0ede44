#pragma once
// The one command line the lobby starts the client with: fifteen `$`-terminated fields.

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

}  // namespace zindle::lobby
