#include "media/ini_document.h"

#include <algorithm>
#include <optional>

#include "protocol/cp936.h"

namespace zindle::media {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Case-insensitive for ASCII letters only: the bytes of double-byte characters must not
// be folded.
bool SameName(std::string_view a, std::string_view b) {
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

// Cuts to at most `limit` bytes without splitting a double-byte character.
std::string_view CutBytes(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t i = 0;
    while (i < limit) {
        const bool lead = static_cast<unsigned char>(s[i]) >= 0x81;
        if (lead && i + 2 > limit) break;
        i += lead ? 2 : 1;
    }
    return s.substr(0, i);
}

// Names and values that a file line could not carry back as they were written.
bool Writable(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }
bool WritableName(std::string_view name) {
    return Writable(name) && name.find('=') == std::string::npos && (name.empty() || (name[0] != ';' && name[0] != '['));
}

}  // namespace

namespace {

using Line = IniDocument::Line;

Line Parse(std::string raw) {
    Line line{std::move(raw), Line::Other};
    const std::string_view text = line.text;
    const auto place = [text](std::string_view part, std::size_t& at, std::size_t& size) {
        at = static_cast<std::size_t>(part.data() - text.data());
        size = part.size();
    };
    const std::string_view t = Trim(text);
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
        place(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), line.nameAt, line.nameSize);
        return line;
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Line::Key;
    place(Trim(t.substr(0, eq)), line.nameAt, line.nameSize);
    std::string_view v = Trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    place(v, line.valueAt, line.valueSize);
    return line;
}

// [first, end) line range of the first section with this name; nothing when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const std::vector<Line>& lines, const std::string& name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section || !SameName(lines[i].Name(), name)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Section) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::pair<std::size_t, std::size_t> section,
                                   const std::string& key) {
    for (std::size_t i = section.first + 1; i < section.second; ++i) {
        if (lines[i].kind == Line::Key && SameName(lines[i].Name(), key)) return i;
    }
    return std::nullopt;
}

}  // namespace

IniDocument::IniDocument(protocol::Cp936& codec, std::string_view bytes) : cp_(&codec) {
    std::size_t lineCount = 1;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) ++lineCount;
    lines_.reserve(lineCount);
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string raw(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        lines_.push_back(Parse(std::move(raw)));
    }
}

std::string IniDocument::Serialise() const {
    std::size_t size = 0;
    for (const auto& l : lines_) size += l.text.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& l : lines_) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

std::string IniDocument::GetIniKey(const std::string& strSection, const std::string& strKey) const {
    const auto section = cp_->EncodeAll(Trim(strSection));
    const auto keyName = cp_->EncodeAll(Trim(strKey));
    if (!section || !keyName) return {};
    const auto found = FindSection(lines_, *section);
    if (!found) return {};
    const auto key = FindKey(lines_, *found, *keyName);
    if (!key) return {};
    const std::string_view value = CutBytes(lines_[*key].Value(), kMaxValueBytes);
    if (value.find('\0') == std::string_view::npos) return cp_->Decode(Trim(value));
    std::string withoutNul(value);
    std::erase(withoutNul, '\0');
    return cp_->Decode(Trim(withoutNul));
}

std::size_t IniDocument::WriteIniKeys(const std::string& strSection,
                                      const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string_view sectionName = Trim(strSection);
    if (!Writable(sectionName) || sectionName.find(']') != std::string::npos) return 0;
    const auto section = cp_->EncodeAll(sectionName);
    if (!section) return 0;

    std::size_t written = 0;
    for (const auto& [strKey, strValue] : entries) {
        const std::string_view keyName = Trim(strKey);
        // A line break or a character the code page lacks would change what the file says.
        const auto key = WritableName(keyName) ? cp_->EncodeAll(keyName) : std::nullopt;
        const auto value = Writable(strValue) ? cp_->EncodeAll(strValue) : std::nullopt;
        if (!key || !value) continue;
        ++written;
        Line entry = Parse(*key + "=" + *value);
        const auto found = FindSection(lines_, *section);
        if (!found) {
            if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Parse({}));
            lines_.push_back(Parse("[" + *section + "]"));
            lines_.push_back(std::move(entry));
        } else if (const auto at = FindKey(lines_, *found, *key)) {
            lines_[*at] = std::move(entry);
        } else {
            // After the section's last non-blank line, so blank lines keep separating sections.
            std::size_t pos = found->second;
            while (pos > found->first + 1 && Trim(lines_[pos - 1].text).empty()) --pos;
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
        }
    }
    return written;
}

bool IniDocument::DelIniKey(const std::string& SectionName, const std::string& KeyWord) {
    const auto section = cp_->EncodeAll(Trim(SectionName));
    const auto key = cp_->EncodeAll(Trim(KeyWord));
    if (!section || !key) return false;
    const auto found = FindSection(lines_, *section);
    if (!found) return false;
    bool removed = false;
    for (std::size_t i = found->second; i-- > found->first + 1;) {
        if (lines_[i].kind == Line::Key && SameName(lines_[i].Name(), *key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::DelIniSec(const std::string& SectionName) {
    const auto section = cp_->EncodeAll(Trim(SectionName));
    if (!section) return false;
    bool removed = false;
    while (const auto found = FindSection(lines_, *section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(found->second));
        removed = true;
    }
    return removed;
}

}  // namespace zindle::media
