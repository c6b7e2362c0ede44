/*
 * Turns one list of option descriptions into both the wrapped `--help` text and the items of a
 * manual page, and renders a whole page in the man(7) macros. OptionHelp pads each name to a fixed
 * column and wraps its summary by words. OptionItems capitalizes and punctuates each summary and
 * appends its details. RenderManPage writes the title line, NAME, SYNOPSIS and each section, and
 * passes every piece of caller text through RoffEscape so that none of it is read as a roff
 * request or escape.
 */
#include "common/manual_page.h"

#include <cctype>

namespace zindle::tools {

namespace {

// --help: the summaries start in this column; a longer name and argument take a line of
// their own, and a summary wraps at the terminal's usual width.
constexpr std::size_t kSummaryColumn = 26;
constexpr std::size_t kHelpWidth = 80;

// "--port" with "N" gives "--port N", and a switch gives its bare name; Term later splits at that
// blank to set the argument in italics.
std::string Usage(const OptionDoc& o) { return o.argument.empty() ? o.name : o.name + " " + o.argument; }

// The manual's name for the `.TH` line; any section other than 1, 6 or 8 gets an empty string,
// which Quoted writes as "".
std::string SectionName(int section) {
    switch (section) {
        case 1: return "User Commands";
        case 6: return "Games";
        case 8: return "System Administration";
        default: return "";
    }
}

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps negative char values away from toupper, which accepts only
    // unsigned char values and EOF.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A term in bold; what follows its first blank (an option's argument) in italics.
std::string Term(std::string_view term) {
    // Only the first blank splits the term, so "--bind HOST PORT" gives a bold "--bind" and an
    // italic "HOST PORT"; each `\fR` returns to roman so the text that follows is unaffected.
    const auto blank = term.find(' ');
    if (blank == std::string_view::npos) return "\\fB" + RoffEscape(term) + "\\fR";
    return "\\fB" + RoffEscape(term.substr(0, blank)) + "\\fR \\fI" + RoffEscape(term.substr(blank + 1)) + "\\fR";
}

// The quotes keep blanks inside a `.TH` argument from splitting it into several arguments.
void Quoted(std::string& out, std::string_view text) {
    out += '"';
    out += RoffEscape(text);
    out += '"';
}

}  // namespace

// A backslash becomes `\e`, a printed backslash. A dash at the start or after a blank, `(`, `-`,
// `[`, `"` or `=` becomes a minus `\-`, so "--port=-1" gives "\-\-port=\-1" while "re-read" keeps
// its hyphen. A newline becomes a blank, so the result is always one input line.
std::string RoffEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '-' ||
                                text[i - 1] == '[' || text[i - 1] == '"' || text[i - 1] == '=')) {
            // An option's dashes are minus signs, which a reader copies as typed; a
            // hyphen inside a word stays a hyphen.
            out += "\\-";
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    // roff reads a line that begins with `.` or `'` as a request; the zero-width `\&` in front
    // prevents that. Only the first character needs this, since newlines are already blanks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// "  --port N" is 10 characters and is padded to column 26, with the summary beside it. A usage of
// 24 or more characters gets a line of its own, and its summary starts on a line of blanks.
std::string OptionHelp(const std::vector<OptionDoc>& options) {
    std::string out;
    for (const OptionDoc& o : options) {
        std::string line = "  " + Usage(o);
        // The usage must leave at least two blanks before the summary column.
        if (line.size() + 2 > kSummaryColumn) {
            out += line + "\n";
            line.clear();
        }
        line.resize(kSummaryColumn, ' ');
        std::string_view rest = o.summary;
        while (line.size() + rest.size() > kHelpWidth) {
            // This finds the last blank that keeps the piece within 80 columns; with 26 columns of
            // padding, a piece holds at most 54 characters.
            auto cut = rest.rfind(' ', kHelpWidth - line.size());
            // When no blank fits, the cut falls at the first blank, so an overlong word runs past
            // column 80 instead of being split.
            if (cut == std::string_view::npos || cut == 0) cut = rest.find(' ');
            // A summary with no blank left is printed whole, whatever its length.
            if (cut == std::string_view::npos) break;
            out += line + std::string(rest.substr(0, cut)) + "\n";
            // The blank at the cut is dropped, and the next piece starts at the summary column.
            rest.remove_prefix(cut + 1);
            line.assign(kSummaryColumn, ' ');
        }
        out += line + std::string(rest) + "\n";
    }
    return out;
}

// A summary "listen on port N" becomes "Listen on port N.", and any details follow after one
// blank. An empty summary gets no period.
std::vector<ManItem> OptionItems(const std::vector<OptionDoc>& options) {
    std::vector<ManItem> items;
    for (const OptionDoc& o : options) {
        std::string text = o.summary;
        if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (!text.empty() && text.back() != '.') text += '.';
        if (!o.details.empty()) text += " " + o.details;
        items.push_back({Usage(o), text});
    }
    return items;
}

// The `.TH` line carries the upper-cased name, the section, an empty date, the version and the
// manual's name, each of the text arguments quoted.
std::string RenderManPage(const ManPage& page, std::string_view version) {
    std::string out = ".TH ";
    Quoted(out, Upper(page.name));
    out += " " + std::to_string(page.section) + " \"\" ";
    Quoted(out, std::string(version));
    out += ' ';
    Quoted(out, SectionName(page.section));
    // NAME is the man(7) form "name \- summary" on a single line.
    out += "\n.SH NAME\n" + RoffEscape(page.name) + " \\- " + RoffEscape(page.summary) + "\n";
    if (!page.synopsis.empty()) {
        // `.nf` and `.fi` turn filling off and back on, so each synopsis line stays its own line.
        out += ".SH SYNOPSIS\n.nf\n";
        for (const std::string& line : page.synopsis) out += RoffEscape(line) + "\n";
        out += ".fi\n";
    }
    // Within each section, the paragraphs come first, then the items as `.TP` tagged paragraphs,
    // then the examples in an unfilled block indented by 4. This order holds whatever order the
    // caller filled them in.
    for (const ManSection& s : page.sections) {
        out += ".SH " + RoffEscape(Upper(s.title)) + "\n";
        for (const std::string& p : s.paragraphs) out += ".PP\n" + RoffEscape(p) + "\n";
        for (const ManItem& item : s.items) out += ".TP\n" + Term(item.term) + "\n" + RoffEscape(item.text) + "\n";
        if (!s.examples.empty()) {
            out += ".PP\n.RS 4\n.nf\n";
            for (const std::string& e : s.examples) out += RoffEscape(e) + "\n";
            out += ".fi\n.RE\n";
        }
    }
    return out;
}

}  // namespace zindle::tools
