#include "media/ini_file.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "protocol/cp936.h"

namespace zindle::media {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Case-insensitive for ASCII letters only: the bytes of double-byte characters must not
// be folded.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x >= 0x81 && i + 1 < a.size()) {  // the trail byte compares exactly
            ++i;
            if (a[i] != b[i]) return false;
        }
    }
    return true;
}

// One line of the file, as read (without its line end).
struct Line {
    std::string text;
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // keys only, trimmed, quotes removed
};

Line Parse(const std::string& raw) {
    Line line{raw, Line::Other, {}, {}};
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        // The ']' that closes the name, skipping the second bytes of double-byte characters.
        std::size_t close = std::string::npos;
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i] == ']') {
                close = i;
                break;
            }
            if (static_cast<unsigned char>(t[i]) >= 0x81) ++i;
        }
        line.kind = Line::Section;
        line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Line::Key;
    line.name = Trim(t.substr(0, eq));
    std::string v = Trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    line.value = v;
    return line;
}

std::vector<Line> Load(const std::string& path, bool* exists) {
    std::vector<Line> lines;
    std::ifstream in(path, std::ios::binary);
    if (exists != nullptr) *exists = static_cast<bool>(in);
    if (!in) return lines;
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        lines.push_back(Parse(raw));
    }
    return lines;
}

bool Save(const std::string& path, const std::vector<Line>& lines) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto& l : lines) out << l.text << "\r\n";
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// [first, end) line range of the first section with this name; nothing when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const std::vector<Line>& lines, const std::string& name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section || !SameName(lines[i].name, name)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Section) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::pair<std::size_t, std::size_t> section,
                                   const std::string& key) {
    for (std::size_t i = section.first + 1; i < section.second; ++i) {
        if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) return i;
    }
    return std::nullopt;
}

// Text in the file's code page; nothing when a character has no code there.
std::optional<std::string> Encode(protocol::Cp936& cp, const std::string& utf8) {
    std::string out;
    for (char32_t ch : protocol::Utf8ToCodePoints(utf8)) {
        const auto code = cp.EncodeChar(ch);
        if (!code) return std::nullopt;
        out += *code;
    }
    return out;
}

// Names and values that a file line could not carry back as they were written.
bool Writable(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }
bool WritableName(const std::string& name) {
    return Writable(name) && name.find('=') == std::string::npos && (name.empty() || (name[0] != ';' && name[0] != '['));
}

// Cuts to at most `limit` bytes without splitting a double-byte character.
std::string CutBytes(const std::string& s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t i = 0;
    while (i < limit) {
        const bool lead = static_cast<unsigned char>(s[i]) >= 0x81;
        if (lead && i + 2 > limit) break;
        i += lead ? 2 : 1;
    }
    return s.substr(0, i);
}

}  // namespace

std::string classIniFile::GetIniKey(const std::string& strSection, const std::string& strKey) const {
    protocol::Cp936 cp;
    const auto section = Encode(cp, Trim(strSection));
    const auto keyName = Encode(cp, Trim(strKey));
    if (!section || !keyName) return {};
    const auto lines = Load(path_, nullptr);
    const auto found = FindSection(lines, *section);
    if (!found) return {};
    const auto key = FindKey(lines, *found, *keyName);
    if (!key) return {};
    std::string value = CutBytes(lines[*key].value, kMaxValueBytes);
    std::erase(value, '\0');
    return cp.Decode(Trim(value));
}

bool classIniFile::WriteIniKey(const std::string& strSection, const std::string& strKey, const std::string& strValue) {
    return WriteIniKeys(strSection, {{strKey, strValue}});
}

bool classIniFile::WriteIniKeys(const std::string& strSection,
                                const std::vector<std::pair<std::string, std::string>>& entries) {
    protocol::Cp936 cp;
    const std::string sectionName = Trim(strSection);
    if (!Writable(sectionName) || sectionName.find(']') != std::string::npos) return false;
    const auto section = Encode(cp, sectionName);
    if (!section) return false;

    auto lines = Load(path_, nullptr);
    std::size_t written = 0;
    for (const auto& [strKey, strValue] : entries) {
        const std::string keyName = Trim(strKey);
        // A line break or a character the code page lacks would change what the file says.
        const auto key = WritableName(keyName) ? Encode(cp, keyName) : std::nullopt;
        const auto value = Writable(strValue) ? Encode(cp, strValue) : std::nullopt;
        if (!key || !value) continue;
        ++written;
        const Line entry = Parse(*key + "=" + *value);
        auto found = FindSection(lines, *section);
        if (!found) {
            if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Parse(""));
            lines.push_back(Parse("[" + *section + "]"));
            lines.push_back(entry);
        } else if (const auto at = FindKey(lines, *found, *key)) {
            lines[*at] = entry;
        } else {
            // After the section's last non-blank line, so blank lines keep separating sections.
            std::size_t pos = found->second;
            while (pos > found->first + 1 && Trim(lines[pos - 1].text).empty()) --pos;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), entry);
        }
    }
    // Nothing that can be written leaves the file as it was.
    if (written == 0) return false;
    return Save(path_, lines) && written == entries.size();
}

bool classIniFile::DelIniKey(const std::string& SectionName, const std::string& KeyWord) {
    protocol::Cp936 cp;
    const auto section = Encode(cp, Trim(SectionName));
    const auto key = Encode(cp, Trim(KeyWord));
    if (!section || !key) return true;
    bool exists = false;
    auto lines = Load(path_, &exists);
    if (!exists) return true;
    const auto found = FindSection(lines, *section);
    if (!found) return true;
    // Every copy of the key goes, so no older duplicate surfaces in its place.
    bool removed = false;
    for (std::size_t i = found->second; i-- > found->first + 1;) {
        if (lines[i].kind == Line::Key && SameName(lines[i].name, *key)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return !removed || Save(path_, lines);
}

bool classIniFile::DelIniSec(const std::string& SectionName) {
    protocol::Cp936 cp;
    const auto section = Encode(cp, Trim(SectionName));
    if (!section) return true;
    bool exists = false;
    auto lines = Load(path_, &exists);
    if (!exists) return true;
    bool removed = false;
    while (const auto found = FindSection(lines, *section)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(found->second));
        removed = true;
    }
    return !removed || Save(path_, lines);
}

}  // namespace zindle::media
