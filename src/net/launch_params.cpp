/*
 * Splits the lobby's launch line into its fields and converts the numeric ones, using strict
 * helpers for ports and the spectator's id and a lenient one for the lobby style. ParseLaunchLine
 * walks the line once and stores each field as soon as it is cut, so a failure part-way still
 * leaves the earlier fields in the result. Only the first error met is reported; later ones never
 * overwrite it.
 */
#include "net/launch_params.h"

#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "protocol/cp936.h"

namespace zindle::net {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Counts code points, not bytes, and caps the count at 255 so it fits the single length byte in
// front of the text; a 300-character name gives 255.
std::uint8_t CharCount(const std::string& utf8) {
    const auto n = protocol::Utf8ToCodePoints(utf8).size();
    return static_cast<std::uint8_t>(n > 255 ? 255 : n);
}

// The whole trimmed text must be consumed by strtod, so "12x" or an empty text yields nothing.
std::optional<double> ParseNumber(std::string_view text) {
    const std::string s(Trim(text));
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<std::int16_t> ParseInt16(std::string_view text) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading '+', so it is dropped here. A '-' is left for
    // from_chars, and a lone "+" becomes empty and fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || ptr != s.data() + s.size()) return std::nullopt;
    // Parsing into int first means a value such as 40000 is rejected instead of wrapping.
    if (v < -32768 || v > 32767) return std::nullopt;
    return static_cast<std::int16_t>(v);
}

double LeadingNumber(std::string_view text) {
    std::string s(text);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    const char* begin = s.c_str() + i;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod leaves end at begin when no number starts there: "abc" gives 0 and "1x" gives 1.
    return end == begin ? 0 : v;
}

LaunchResult ParseLaunchLine(std::string_view rawLine) {
    LaunchResult r;
    std::string_view line = Trim(rawLine);
    if (line.empty()) {
        r.error = LaunchError::Empty;
        return r;
    }
    LaunchParams& p = r.params;
    // A line ending in '$' has only the terminated fields. Any text after the last '$' marks a
    // spectator.
    p.spectatorMode = line.back() != '$';

    std::string_view rest = line;
    std::array<std::string, 15> fields;
    // Each pass cuts the text up to the next '$'. After fifteen passes, rest holds whatever
    // followed the fifteenth '$'.
    for (int i = 0; i < 15; ++i) {
        const auto dollar = rest.find('$');
        if (dollar == std::string_view::npos) {
            // Running out of '$' stops the loop. A BadInteger recorded earlier is kept.
            if (r.error == LaunchError::None) r.error = LaunchError::TooFewFields;
            break;
        }
        fields[static_cast<std::size_t>(i)] = std::string(rest.substr(0, dollar));
        rest.remove_prefix(dollar + 1);

        switch (i + 1) {
            case 1: p.userName = fields[static_cast<std::size_t>(i)]; break;
            case 2: p.credential = fields[static_cast<std::size_t>(i)]; break;
            case 3: p.serverHost = fields[static_cast<std::size_t>(i)]; break;
            case 5: p.location = fields[static_cast<std::size_t>(i)]; break;
            case 7: p.proxyHost = fields[static_cast<std::size_t>(i)]; break;
            case 9: p.proxyUser = fields[static_cast<std::size_t>(i)]; p.proxyUserLen = CharCount(fields[static_cast<std::size_t>(i)]); break;
            case 10: p.proxyPassword = fields[static_cast<std::size_t>(i)]; p.proxyPasswordLen = CharCount(fields[static_cast<std::size_t>(i)]); break;
            case 11: p.lobbyStyle = LeadingNumber(fields[static_cast<std::size_t>(i)]); break;
            // lobbyStyle is set at field 11, before fields 12 and 13 are reached, so this test
            // sees it; "1.0" also counts as 1.
            case 12: if (p.lobbyStyle == 1) p.lobbyTitle = fields[static_cast<std::size_t>(i)]; break;
            case 13: if (p.lobbyStyle == 1) p.windowCaption = fields[static_cast<std::size_t>(i)]; break;
            default: break;
        }
        // Fields 4, 6 and 8 hold the server port, proxy type and proxy port. An empty or
        // non-numeric one records BadInteger, and its target keeps 0.
        if (i + 1 == 4 || i + 1 == 6 || i + 1 == 8) {
            const auto v = ParseInt16(fields[static_cast<std::size_t>(i)]);
            // Keep reading after a bad number: the fields behind it still name the lobby.
            if (!v && r.error == LaunchError::None) r.error = LaunchError::BadInteger;
            if (v) (i + 1 == 4 ? p.serverPort : i + 1 == 6 ? p.proxyType : p.proxyPort) = *v;
        }
    }
    // Any error returns before the spectator's id is read.
    if (r.error != LaunchError::None) return r;

    if (p.spectatorMode) {
        // For a spectator line such as "…$12345", rest is "12345". ParseNumber trims it and
        // requires all of it to be a number.
        const auto id = ParseNumber(rest);
        // The login carries it as a signed 32-bit number; anything else would watch
        // something the lobby did not mean.
        if (!id || *id != std::trunc(*id) || *id < INT32_MIN || *id > INT32_MAX) {
            r.error = LaunchError::BadWatchedId;
            return r;
        }
        // Only a whole value within the signed 32-bit range gets here; 3.5 fails the trunc test
        // and 3e9 fails the range test.
        p.watchedId = *id;
    }
    return r;
}

}  // namespace zindle::net
