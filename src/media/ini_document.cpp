#include "media/ini_document.h"

#include <algorithm>
#include <unordered_map>

#include "protocol/cp936.h"

namespace zindle::media {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// s.substr(pos, n) for a pos known to lie in s, without substr's check and throw, which
// keep the compiler from inlining it where every line is read.
std::string_view Part(std::string_view s, std::size_t pos, std::size_t n = std::string_view::npos) {
    return std::string_view(s.data() + pos, std::min(n, s.size() - pos));
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return Part(s, b, e - b);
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

// The spelling SameName compares: ASCII letters in lower case, double-byte characters as
// they are.
std::string Folded(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(out[i]);
        if (x >= 'A' && x <= 'Z') out[i] = static_cast<char>(x + 32);
        if (x >= 0x81) ++i;  // the trail byte stays as it is
    }
    return out;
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
    return Part(s, 0, i);
}

// Names and values that a file line could not carry back as they were written.
// (A plain scan: find_first_of looks each byte up in the set with a call of its own.)
bool Writable(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}
bool WritableName(std::string_view name) {
    return Writable(name) && name.find('=') == std::string::npos && (name.empty() || (name[0] != ';' && name[0] != '['));
}

}  // namespace

IniDocument::Line IniDocument::Parse(std::string_view bytes, std::size_t at, std::size_t size) {
    Line line{at, size, Line::Other};
    const auto place = [bytes](std::string_view part, std::size_t& partAt, std::size_t& partSize) {
        partAt = static_cast<std::size_t>(part.data() - bytes.data());
        partSize = part.size();
    };
    const std::string_view t = Trim(Part(bytes, at, size));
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
        place(Trim(Part(t, 1, close == std::string::npos ? std::string::npos : close - 1)), line.nameAt, line.nameSize);
        return line;
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Line::Key;
    place(Trim(Part(t, 0, eq)), line.nameAt, line.nameSize);
    std::string_view v = Trim(Part(t, eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = Part(v, 1, v.size() - 2);
    place(v, line.valueAt, line.valueSize);
    return line;
}

IniDocument::Line IniDocument::Append(std::initializer_list<std::string_view> parts) {
    const std::size_t at = bytes_.size();
    for (const std::string_view part : parts) bytes_ += part;
    return Parse(bytes_, at, bytes_.size() - at);
}

std::optional<std::pair<std::size_t, std::size_t>> IniDocument::FindSection(std::string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Section || !SameName(NameOf(lines_[i]), name)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::Section) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(std::pair<std::size_t, std::size_t> section,
                                                std::string_view key) const {
    for (std::size_t i = section.first + 1; i < section.second; ++i) {
        if (lines_[i].kind == Line::Key && SameName(NameOf(lines_[i]), key)) return i;
    }
    return std::nullopt;
}

IniDocument::IniDocument(protocol::Cp936& codec, std::string bytes) : cp_(&codec), bytes_(std::move(bytes)) {
    const std::string_view all = bytes_;
    std::size_t lineCount = 1;
    for (std::size_t at = all.find('\n'); at != std::string_view::npos; at = all.find('\n', at + 1)) ++lineCount;
    lines_.reserve(lineCount);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
        if (end == std::string_view::npos) end = all.size();
        if (end > at && all[end - 1] == '\r') --end;
        lines_.push_back(Parse(all, at, end - at));
        at = next;
    }
}

std::string IniDocument::Serialise() const {
    std::size_t size = 0;
    for (const auto& l : lines_) size += l.size + 2;
    std::string out(size, '\0');
    char* to = out.data();
    for (const auto& l : lines_) {
        to = std::copy_n(bytes_.data() + l.at, l.size, to);
        *to++ = '\r';
        *to++ = '\n';
    }
    return out;
}

std::string IniDocument::GetIniKey(const std::string& strSection, const std::string& strKey) const {
    const auto section = cp_->EncodeAll(Trim(strSection));
    const auto keyName = cp_->EncodeAll(Trim(strKey));
    if (!section || !keyName) return {};
    const auto found = FindSection(*section);
    if (!found) return {};
    const auto key = FindKey(*found, *keyName);
    if (!key) return {};
    return ValueText(lines_[*key]);
}

std::vector<std::string> IniDocument::GetIniKeys(const std::string& strSection,
                                                 const std::vector<std::string>& keys) const {
    std::vector<std::string> values(keys.size());
    const auto section = cp_->EncodeAll(Trim(strSection));
    if (!section) return values;
    const auto found = FindSection(*section);
    if (!found) return values;
    // Where each name is wanted, by the spelling names match in; a name asked for twice
    // gets its value in both places.
    std::unordered_map<std::string, std::vector<std::size_t>> wanted;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const auto name = cp_->EncodeAll(Trim(keys[i]))) wanted[Folded(*name)].push_back(i);
    }
    for (std::size_t i = found->first + 1; i < found->second && !wanted.empty(); ++i) {
        if (lines_[i].kind != Line::Key) continue;
        const auto it = wanted.find(Folded(NameOf(lines_[i])));
        if (it == wanted.end()) continue;
        // The first copy of a key is the one a single read finds; later copies do not count.
        const std::string value = ValueText(lines_[i]);
        for (const std::size_t at : it->second) values[at] = value;
        wanted.erase(it);
    }
    return values;
}

std::string IniDocument::ValueText(const Line& line) const {
    const std::string_view value = CutBytes(ValueOf(line), kMaxValueBytes);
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
    // The section's lines, looked up once and kept up to date as keys go in (a list of many
    // keys would otherwise look for its section once a key).
    auto found = FindSection(*section);
    for (const auto& [strKey, strValue] : entries) {
        const std::string_view keyName = Trim(strKey);
        // A line break or a character the code page lacks would change what the file says.
        const auto key = WritableName(keyName) ? cp_->EncodeAll(keyName) : std::nullopt;
        const auto value = Writable(strValue) ? cp_->EncodeAll(strValue) : std::nullopt;
        if (!key || !value) continue;
        ++written;
        const Line entry = Append({*key, "=", *value});
        if (!found) {
            if (!lines_.empty() && !Trim(TextOf(lines_.back())).empty()) lines_.push_back(Append({}));
            lines_.push_back(Append({"[", *section, "]"}));
            lines_.push_back(entry);
            found = std::make_pair(lines_.size() - 2, lines_.size());
        } else if (const auto at = FindKey(*found, *key)) {
            lines_[*at] = entry;
        } else {
            // After the section's last non-blank line, so blank lines keep separating sections.
            std::size_t pos = found->second;
            while (pos > found->first + 1 && Trim(TextOf(lines_[pos - 1])).empty()) --pos;
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), entry);
            ++found->second;
        }
    }
    return written;
}

bool IniDocument::DelIniKey(const std::string& SectionName, const std::string& KeyWord) {
    const auto section = cp_->EncodeAll(Trim(SectionName));
    const auto key = cp_->EncodeAll(Trim(KeyWord));
    if (!section || !key) return false;
    const auto found = FindSection(*section);
    if (!found) return false;
    bool removed = false;
    for (std::size_t i = found->second; i-- > found->first + 1;) {
        if (lines_[i].kind == Line::Key && SameName(NameOf(lines_[i]), *key)) {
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
    while (const auto found = FindSection(*section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(found->second));
        removed = true;
    }
    return removed;
}

}  // namespace zindle::media
