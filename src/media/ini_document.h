#pragma once
// A profile (INI) file held in memory: [section] headers followed by key=value lines.
// Section and key names match without regard to letter case, blanks around names and
// values do not count, and the text is code page 936 (names and values are UTF-8 on this
// side). Lines the reader does not understand (comments, lines without '=') are kept as
// they are when the text is written out again.
//
// The document parses bytes, looks up, edits and serialises; it never touches a file
// (classIniFile reads and writes the file around it).

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zindle::protocol { class Cp936; }

namespace zindle::media {

class IniDocument {
public:
    static constexpr std::size_t kMaxValueBytes = 1023;

    // Splits the bytes into lines: LF ends a line, a CR right before it is dropped, and
    // a last line without LF still counts. The codec must outlive the document.
    IniDocument(protocol::Cp936& codec, std::string bytes);

    // Every line ended with CR LF.
    std::string Serialise() const;

    // The key's value, "" when the section or the key does not exist. Values longer than
    // 1023 bytes (in the code page) are cut without splitting a double-byte character.
    std::string GetIniKey(const std::string& section, const std::string& key) const;
    // The values of several keys of one section, in the order of `keys`, each as GetIniKey
    // gives it, from one pass over the section (a long list of keys costs one reading of
    // the text, not one a key).
    std::vector<std::string> GetIniKeys(const std::string& section, const std::vector<std::string>& keys) const;

    // Writes the keys of one section, creating the section and the keys as needed and
    // replacing existing values. An entry that could not come back as written (a line
    // break or NUL, a character code page 936 lacks, a key with '=' or starting with ';'
    // or '[', a section name with ']') is left out. Returns how many were written.
    std::size_t WriteIniKeys(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& entries);
    // Removes every copy of the key from the section (its first copy, the one reads find),
    // so no older duplicate surfaces in its place; false when there was none, and the text
    // then stays as it is.
    bool DelIniKey(const std::string& section, const std::string& key);
    // Removes every copy of the section with its keys; false when there was none.
    bool DelIniSec(const std::string& section);

private:
    // One line of the text (without its line end), by where it stands in the document's
    // bytes: a document of any size costs two allocations, not one per line.
    struct Line {
        std::size_t at = 0, size = 0;
        enum Kind { Other, Section, Key } kind = Other;
        // Section or key name, trimmed; keys only: the value, trimmed, one pair of quotes
        // removed.
        std::size_t nameAt = 0, nameSize = 0;
        std::size_t valueAt = 0, valueSize = 0;
    };
    // Reads the line that stands at [at, at + size) of `bytes`.
    static Line Parse(std::string_view bytes, std::size_t at, std::size_t size);

    std::string_view TextOf(const Line& line) const { return {bytes_.data() + line.at, line.size}; }
    std::string_view NameOf(const Line& line) const { return {bytes_.data() + line.nameAt, line.nameSize}; }
    std::string_view ValueOf(const Line& line) const { return {bytes_.data() + line.valueAt, line.valueSize}; }
    // Appends a line's text, given in parts, to the bytes and parses it.
    Line Append(std::initializer_list<std::string_view> parts);
    // The first line of the section with this name, and the line after its last; nothing
    // when absent.
    std::optional<std::pair<std::size_t, std::size_t>> FindSection(std::string_view name) const;
    // A key line's value as the reader gives it: cut at 1023 bytes, NULs dropped, decoded.
    std::string ValueText(const Line& line) const;
    std::optional<std::size_t> FindKey(std::pair<std::size_t, std::size_t> section, std::string_view key) const;

    protocol::Cp936* cp_;
    // The text as read, followed by the lines written since (a replaced or removed line
    // leaves its bytes behind, unused, for as long as the document lives).
    std::string bytes_;
    std::vector<Line> lines_;
};

}  // namespace zindle::media
