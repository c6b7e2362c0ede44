/*
 * Checks and builds the client's single command-line argument. BuildClientLine joins fields with
 * `$` without escaping, so CheckClientLineFields must pass first. ParseWatchTarget reads a watch
 * target from user text. WatchNumber encodes table or player in the number's sign, and
 * BuildWatchLine appends that number to the line.
 */
#include "lobby/client_line.h"

#include <charconv>
#include <string>

namespace zindle::lobby {

namespace {
// The largest 32-bit signed value, so any number that passes the range check fits
// WatchTarget::number.
constexpr int kMaxWatchNumber = 2147483647;

bool HasControlOrDollar(const std::string& s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // `$` is the field separator, and bytes below 0x20 and 0x7f are control characters; bytes
        // of 0x80 and above pass, so UTF-8 text is allowed in the fields this check alone covers.
        if (c == '$' || c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

bool IsAscii(const std::string& s) {
    for (const char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

bool InRange(const std::string& text, int low, int high) {
    int v = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or `+`, and `ptr == end` refuses trailing text. "80"
    // passes, while " 80", "80x", "+80" and "" fail; a value too large for int sets `ec`.
    const auto r = std::from_chars(text.data(), end, v);
    return r.ec == std::errc() && r.ptr == end && v >= low && v <= high;
}
}  // namespace

std::string CheckClientLineFields(const ClientLineFields& f) {
    struct Named {
        const char* name;
        const std::string* value;
        bool secret;
    };
    // `secret` marks the fields whose values the message leaves out.
    const Named all[] = {
        {"user name", &f.userName, false},      {"credential", &f.credential, true},
        {"server host", &f.serverHost, false},  {"server port", &f.serverPort, false},
        {"location", &f.location, false},       {"proxy type", &f.proxyType, false},
        {"proxy host", &f.proxyHost, false},    {"proxy port", &f.proxyPort, false},
        {"proxy user", &f.proxyUser, false},    {"proxy password", &f.proxyPassword, true},
        {"lobby title", &f.lobbyTitle, false},  {"window caption", &f.windowCaption, false},
    };
    // The checks run in order and the first failure is the answer, so a line with several faults
    // reports one at a time.
    for (const Named& n : all) {
        if (HasControlOrDollar(*n.value)) {
            return std::string("the ") + n.name + (n.secret ? "" : " \"" + *n.value + "\"") +
                   " holds a '$' or a control character, which the line cannot carry";
        }
    }
    if (f.userName.empty()) return "the user name is empty";
    // The client trims blanks off the front of its line, and with them the name's.
    if (f.userName.front() == ' ') return "the user name begins with a blank";
    if (!IsAscii(f.userName)) return "the user name \"" + f.userName + "\" has characters beyond ASCII";
    if (!IsAscii(f.credential)) return "the credential has characters beyond ASCII";
    if (f.lobbyTitle.empty()) return "the lobby title is empty";
    // The server port must be at least 1, while the proxy port may be 0; the proxy type may be
    // negative, down to -32768.
    if (!InRange(f.serverPort, 1, 32767)) return "the server port \"" + f.serverPort + "\" is not 1..32767";
    if (!InRange(f.proxyType, -32768, 32767)) return "the proxy type \"" + f.proxyType + "\" is not a 16-bit number";
    if (!InRange(f.proxyPort, 0, 32767)) return "the proxy port \"" + f.proxyPort + "\" is not 0..32767";
    return {};
}

// The ten caller fields, each followed by `$`, then the lobby style 1, the title, the caption and
// two empty fields: fifteen `$`-terminated fields. An empty field such as proxyHost shows as "$$".
std::string BuildClientLine(const ClientLineFields& f) {
    std::string line;
    for (const std::string* field :
         {&f.userName, &f.credential, &f.serverHost, &f.serverPort, &f.location, &f.proxyType, &f.proxyHost,
          &f.proxyPort, &f.proxyUser, &f.proxyPassword}) {
        line += *field;
        line += '$';
    }
    line += "1$";
    line += f.lobbyTitle + '$';
    line += f.windowCaption + '$';
    line += "$$";
    return line;
}

// The kind is checked before the number, and `error` is written only when nothing is returned.
std::optional<WatchTarget> ParseWatchTarget(const std::string& kind, const std::string& number, std::string* error) {
    WatchTarget t;
    if (kind == "table") {
        t.kind = WatchTarget::Kind::Table;
    } else if (kind == "player") {
        t.kind = WatchTarget::Kind::Player;
    } else {
        *error = "\"" + kind + "\" is neither table nor player";
        return std::nullopt;
    }
    if (!InRange(number, 1, kMaxWatchNumber)) {
        *error = "\"" + number + "\" is not a " + (t.kind == WatchTarget::Kind::Table ? "table number" : "player id") +
                 " (1.." + std::to_string(kMaxWatchNumber) + ")";
        return std::nullopt;
    }
    // stol cannot fail here: InRange has already proved the text is a number in 1..2147483647.
    t.number = static_cast<std::int32_t>(std::stol(number));
    return t;
}

std::string DescribeWatchTarget(const WatchTarget& t) {
    return (t.kind == WatchTarget::Kind::Table ? "table " : "player ") + std::to_string(t.number);
}

std::string WatchNumber(const WatchTarget& t) {
    // Table 3 gives "-3" and player 17 gives "17"; the value is widened to 64 bits before the
    // negation.
    return std::to_string(t.kind == WatchTarget::Kind::Table ? -static_cast<std::int64_t>(t.number) : t.number);
}

std::string BuildWatchLine(const ClientLineFields& fields, const WatchTarget& target) {
    // No `$` follows the watch number.
    return BuildClientLine(fields) + WatchNumber(target);
}

}  // namespace zindle::lobby
