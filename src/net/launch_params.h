#pragma once
// The lobby's command line: fifteen `$`-terminated fields. A spectator's line carries a
// sixteenth, unterminated field after them: the watched player's id as a number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zindle::net {

inline constexpr const char* kDefaultLobbyTitle = "Quillon山庄";
inline constexpr const char* kDefaultWindowCaption = "zindle";

struct LaunchParams {
    std::string userName;
    std::string credential;
    std::string serverHost;
    std::int16_t serverPort = 0;
    std::string location;
    std::int16_t proxyType = 0;
    std::string proxyHost;
    std::int16_t proxyPort = 0;
    std::string proxyUser;
    std::uint8_t proxyUserLen = 0;
    std::string proxyPassword;
    std::uint8_t proxyPasswordLen = 0;
    double lobbyStyle = 0;
    std::string lobbyTitle = kDefaultLobbyTitle;
    std::string windowCaption = kDefaultWindowCaption;

    bool spectatorMode = false;
    double watchedId = 0;  // spectators only
};

enum class LaunchError {
    None,
    Empty,        // nothing on the line: the client was not started by the lobby
    TooFewFields, // fewer than fifteen `$`
    BadInteger,   // port or proxy type not a 16-bit signed integer
    BadWatchedId, // a spectator's trailing field is not a whole number the login can carry (32 bits)
};

struct LaunchResult {
    LaunchParams params;  // the fields read so far, also when reading failed
    LaunchError error = LaunchError::None;
};

// Reads the line (leading and trailing blanks are removed first). Field 12 and 13 only
// count when field 11 reads as 1; otherwise the lobby title and caption keep their
// defaults. A failed read still tells which lobby to restore.
LaunchResult ParseLaunchLine(std::string_view line);

// Strict 16-bit conversion: optional blanks and sign around decimal digits, in range.
std::optional<std::int16_t> ParseInt16(std::string_view text);
// Leading numeric part of a text (blanks skipped); 0 when there is none.
double LeadingNumber(std::string_view text);

}  // namespace zindle::net
