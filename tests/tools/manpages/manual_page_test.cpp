// The manual pages: the writer's escapes, --help's layout, and the three generated pages
// formatted by groff with every warning on, as man and lintian format them.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/manual_page.h"

namespace zindle::tools {
namespace {

TEST(ManualPage, EscapesWhatRoffWouldReadAsARequestOrAnEscape) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".config is read first", "\\&.config is read first"},  // a request at the start of a line
        {"'quoted", "\\&'quoted"},
        {"a\\b", "a\\eb"},
        {"--port and per-user", "\\-\\-port and per-user"},  // an option's dashes are minus signs, a hyphen stays
        {"(--open) [-h] name=-1", "(\\-\\-open) [\\-h] name=\\-1"},
        {"two\nlines", "two lines"},
    };
    for (const auto& [text, roff] : cases) EXPECT_EQ(RoffEscape(text), roff) << text;
}

TEST(ManualPage, HelpLinesUpTheSummariesWrapsThemAndGivesALongOptionALineOfItsOwn) {
    const std::string help = OptionHelp(
        {{"--port", "N", "game port", ""},
         {"--open", "", "open registration", ""},
         {"--proxy-password-file", "FILE", "the password's file", ""},
         {"--headless", "", "no window: commands on standard input, one line per event on standard output; ends "
                            "when the client does",
          ""}});
    EXPECT_EQ(help,
              "  --port N                game port\n"
              "  --open                  open registration\n"
              "  --proxy-password-file FILE\n"
              "                          the password's file\n"
              "  --headless              no window: commands on standard input, one line per\n"
              "                          event on standard output; ends when the client does\n");
}

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot run " + command;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe) != nullptr) out += buf.data();
    *status = ::pclose(pipe);
    return out;
}

TEST(ManualPages, EachFormatsWithoutAWarningAndNamesItsProgram) {
    for (const char* name : {"zindle", "zindle-lobby", "zindle-server"}) {
        const std::string page = std::string(ZINDLE_MAN_DIR) + "/" + name + ".6";
        int status = -1;
        // -k: the pages hold UTF-8 (the defaults are Chinese); -ww: every warning.
        const std::string warnings = RunCommand("groff -k -man -ww -z -Tutf8 " + page + " 2>&1", &status);
        EXPECT_EQ(status, 0) << page;
        EXPECT_EQ(warnings, "") << page;
        const std::string text = RunCommand("groff -k -man -Tutf8 -P-cbou " + page + " 2>&1", &status);
        EXPECT_NE(text.find(std::string(name) + " - "), std::string::npos) << text.substr(0, 400);
        EXPECT_NE(text.find("SEE ALSO"), std::string::npos) << page;
    }
}

}  // namespace
}  // namespace zindle::tools
