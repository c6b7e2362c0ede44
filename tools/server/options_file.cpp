/*
 * Splits the text of an options file into OptionSetting entries, one for each line that is neither
 * blank nor a comment. The dashes are put back before the name, and each entry records its
 * "FILE:LINE" so that ParseOptions can report errors with their place. Only the form of a line is
 * checked here; values are checked when ParseOptions applies them. ReadOptionsFile makes sure the
 * path names a regular file of at most 64 KiB, reads it whole and passes the text on.
 */
#include "server/options_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zindle::server {

namespace {

// An options file is a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxFileSize = 64 * 1024;

// Strips spaces and tabs at both ends and a CR at the end only, so a file with CRLF line ends
// parses like one with LF line ends.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Only lower-case letters, digits and dashes, and not a leading dash, so "--port" and "Port" are
// both refused.
bool IsName(std::string_view name) {
    if (name.empty() || name.front() == '-') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

std::optional<std::vector<OptionSetting>> ParseOptionsText(std::string_view text, const std::string& fileName,
                                                           std::string* error) {
    std::vector<OptionSetting> settings;
    int number = 0;
    // number counts every line, blank lines and comments included, so FILE:LINE matches the file's
    // own line numbers. A last line with no newline is still read, and a final newline adds no
    // extra line.
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string where = fileName + ":" + std::to_string(number);
        const std::string_view line = Trim(raw);
        // Only a '#' at the start of the line makes a comment: in "port = 4000 # x" the value is
        // "4000 # x".
        if (line.empty() || line.front() == '#') continue;
        if (line.find('\0') != std::string_view::npos) {
            if (error) *error = where + ": a NUL byte";
            return std::nullopt;
        }
        // The split is at the first '=', so a value may itself contain '='; a line with no '=' is
        // a switch with an empty value.
        const auto equals = line.find('=');
        const std::string_view name = Trim(line.substr(0, equals));
        if (!IsName(name)) {
            if (error) {
                *error = where + ": \"" + std::string(name) +
                         "\" is no option name (lower-case letters, digits and dashes, without the leading dashes)";
            }
            return std::nullopt;
        }
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
        settings.push_back({"--" + std::string(name), std::string(value), where});
    }
    return settings;
}

std::optional<std::vector<OptionSetting>> ReadOptionsFile(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        if (error) *error = "cannot read the options file " + path + (ec ? ": " + ec.message() : ": not a file");
        return std::nullopt;
    }
    // 64 * 1024 is 65536 bytes, and a file of exactly that size is still read.
    if (std::filesystem::file_size(path, ec) > kMaxFileSize || ec) {
        if (error) *error = "the options file " + path + " is larger than 64 KiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        if (error) *error = "cannot read the options file " + path;
        return std::nullopt;
    }
    return ParseOptionsText(text.str(), path, error);
}

}  // namespace zindle::server
