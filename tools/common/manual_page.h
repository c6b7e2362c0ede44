#pragma once
// A program's options and manual page from one description: `--help` prints the options'
// one-line summaries and the manual page lists the same options with their details, so
// that the two cannot tell different stories.

#include <string>
#include <string_view>
#include <vector>

namespace zindle::tools {

// One option of a program's command line.
struct OptionDoc {
    std::string name;      // "--port"
    std::string argument;  // "N"; empty for a switch
    std::string summary;   // the line --help prints
    std::string details;   // what the manual adds after the summary (may be empty)
};

// A term and its explanation (an option, a file, an environment variable).
struct ManItem {
    std::string term;
    std::string text;
};

// A section of the manual: paragraphs first, then a list of items. Text is plain: no
// markup, lines joined into paragraphs by the formatter.
struct ManSection {
    std::string title;  // "DESCRIPTION", "FILES", ...
    std::vector<std::string> paragraphs;
    std::vector<ManItem> items;
    std::vector<std::string> examples;  // shown verbatim, one command a line
};

struct ManPage {
    std::string name;     // "zindle-server"
    int section = 6;
    std::string summary;  // "the reference game server of zindle"
    std::vector<std::string> synopsis;  // each a command line, shown verbatim
    std::vector<ManSection> sections;
};

// The options as --help prints them: each name with its argument, the summary beside it.
std::string OptionHelp(const std::vector<OptionDoc>& options);

// The options as a manual section's items.
std::vector<ManItem> OptionItems(const std::vector<OptionDoc>& options);

// The page in the man(7) macros, for `version` (shown in the page's footer).
std::string RenderManPage(const ManPage& page, std::string_view version);

// Text made safe for roff: backslashes, hyphens and a leading dot or quote escaped.
std::string RoffEscape(std::string_view text);

}  // namespace zindle::tools
