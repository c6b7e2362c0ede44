#pragma once
// The server's options file: the options of the command line, one "name = value" a line,
// so that a service's settings (the database's location, its password file) live in a file
// under /etc instead of on a command line every user can read in the process list.
//
//   # comment
//   port = 4000
//   db = /var/lib/zindle-server/zindle-server.db
//   open                 (a switch; also "open = true" or "open = false")

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zindle::server {

// One option as given: `name` with its dashes ("--port"), the value (empty for a switch
// given alone), and where it came from ("FILE:LINE"; empty on the command line).
struct OptionSetting {
    std::string name;
    std::string value;
    std::string where;
};

// The settings of an options file's text, in order. Only the form is checked here (names
// and values are the option parser's business): a line that is neither a comment nor
// "name [= value]" is refused with "FILE:LINE: why".
std::optional<std::vector<OptionSetting>> ParseOptionsText(std::string_view text, const std::string& fileName,
                                                           std::string* error);

// The same, read from `path`: a regular file of at most 64 KiB.
std::optional<std::vector<OptionSetting>> ReadOptionsFile(const std::string& path, std::string* error);

}  // namespace zindle::server
