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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zindle::protocol { class Cp936; }

namespace zindle::media {

class IniDocument {
public:
    static constexpr std::size_t kMaxValueBytes = 1023;

    // One line of the text, as read (without its line end).
    struct Line {
        std::string text;
        enum Kind { Other, Section, Key } kind = Other;
        // Where the name and the value stand in the text (one allocation per line).
        std::size_t nameAt = 0, nameSize = 0;
        std::size_t valueAt = 0, valueSize = 0;

        // Section or key name, trimmed.
        std::string_view Name() const { return std::string_view(text).substr(nameAt, nameSize); }
        // Keys only: trimmed, one pair of quotes removed.
        std::string_view Value() const { return std::string_view(text).substr(valueAt, valueSize); }
    };

    // Splits the bytes into lines: LF ends a line, a CR right before it is dropped, and
    // a last line without LF still counts. The codec must outlive the document.
    IniDocument(protocol::Cp936& codec, std::string_view bytes);

    // Every line ended with CR LF.
    std::string Serialise() const;

    // The key's value, "" when the section or the key does not exist. Values longer than
    // 1023 bytes (in the code page) are cut without splitting a double-byte character.
    std::string GetIniKey(const std::string& section, const std::string& key) const;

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
    protocol::Cp936* cp_;
    std::vector<Line> lines_;
};

}  // namespace zindle::media
