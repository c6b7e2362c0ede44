// libFuzzer target: the INI reader and writer on arbitrary file contents, in memory.
//
// The input is the file's text. Section and key names found in it, and a few fixed ones,
// are read back; every value read must be clean text (UTF-8, no NUL, no blanks around
// it, at most 1023 characters). Then a value taken from the input is written into a
// section the file does not have and into the first section it has, read back and
// deleted again; every other value read before must read the same after each step.
// Every step is read back from the text the edit serialises, as the file layer writes
// it and reads it again, and serialising that text once more must give it unchanged (checked
// for the input as read and after each series of edits).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "media/ini_document.h"
#include "protocol/cp936.h"

#include "../common/utf8_check.h"

namespace {

using zindle::media::IniDocument;
using zindle::protocol::Cp936;

void Check(bool ok) {
    if (!ok) std::abort();
}

// Converters share the code page's tables, which fill on first use and are never freed.
Cp936& Codec() {
    static Cp936 codec;
    return codec;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Strict UTF-8, counting its characters.
bool IsUtf8(std::string_view s, std::size_t* codePoints) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = zindle::fuzz::Utf8MultiByteLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    *codePoints = n;
    return true;
}

// Whether two names, in the file's code page, name the same section or key: letters
// A-Z match without regard to case; the second byte of a double-byte character matches
// exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x >= 0x81 && i + 1 < a.size()) {
            ++i;
            if (a[i] != b[i]) return false;
        }
    }
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

void CheckValue(const std::string& v) {
    std::size_t chars = 0;
    Check(IsUtf8(v, &chars));
    Check(chars <= IniDocument::kMaxValueBytes);
    Check(v.find('\0') == std::string::npos);
    Check(Trim(v).size() == v.size());
}

// Section headers and key names as they stand in the file (code page bytes), at most
// `limit` of each, first seen first.
void ScanNames(std::string_view file, std::size_t limit, std::vector<std::string>& sections,
               std::vector<std::string>& keys) {
    sections.reserve(limit);
    keys.reserve(limit);
    const auto add = [limit](std::vector<std::string>& to, std::string_view name) {
        if (to.size() < limit && std::find(to.begin(), to.end(), name) == to.end()) to.emplace_back(name);
    };
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        std::string_view line = Trim(file.substr(0, end));
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line = Trim(line.substr(0, line.size() - 1));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            add(sections, Trim(line.substr(1, line.find(']') == std::string_view::npos ? line.npos : line.find(']') - 1)));
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            add(keys, Trim(line.substr(0, eq)));
        }
    }
}

// Text a value can carry through the file: the characters of `bytes` (read in the code
// page) that have a code of their own, without line ends and NULs.
bool RoundTrips(char32_t cp) {
    if (cp == U'\0' || cp == U'\r' || cp == U'\n') return false;
    const auto code = Codec().EncodeChar(cp);
    return code && Codec().DecodeCode(*code) == zindle::protocol::CodePointToUtf8(cp);
}

std::string WritableText(std::string_view bytes) {
    // What each character of the Basic Multilingual Plane does, worked out once: 0 not yet,
    // 1 it comes back, 2 it does not.
    static std::array<std::uint8_t, 0x10000> known{};
    const std::string text = Codec().Decode(bytes);
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;  // where the characters kept as they are, not yet copied, start
    for (std::size_t i = 0; i < text.size();) {
        // The character at i and its bytes (a byte that starts none stands for U+FFFD).
        char32_t cp = 0xFFFD;
        std::size_t len = zindle::fuzz::Utf8MultiByteLength(text, i, &cp);
        const bool malformed = len == 0 && static_cast<unsigned char>(text[i]) >= 0x80;
        if (len == 0) {
            if (!malformed) cp = static_cast<unsigned char>(text[i]);
            len = 1;
        }
        bool keep = false;
        if (cp < known.size()) {
            if (known[cp] == 0) known[cp] = RoundTrips(cp) ? 1 : 2;
            keep = known[cp] == 1;
        } else {
            keep = RoundTrips(cp);
        }
        if (!keep || malformed) {
            out.append(text, run, i - run);
            if (keep) out += zindle::protocol::CodePointToUtf8(cp);
            run = i + len;
        }
        i += len;
    }
    out.append(text, run, text.size() - run);
    return out;
}

// Names that the writer puts in the file so that they read back as the same name.
bool WritableName(const std::string& name, bool section) {
    if (Trim(name).size() != name.size()) return false;
    if (WritableText(Codec().Encode(name)) != name) return false;
    const std::string code = Codec().Encode(name);
    if (section) return code.find(']') == std::string::npos;
    if (code.find('=') != std::string::npos) return false;
    return code.empty() || (code.front() != ';' && code.front() != '[');
}

// What reading `value` back gives after it was written: blanks around it and one pair of
// matching quotes go, and it is cut to 1023 bytes in the code page.
struct Expected {
    std::string value;
    bool cut = false;
};

Expected ReadBack(const std::string& value) {
    std::string code(Trim(Codec().Encode(value)));
    if (code.size() >= 2 && (code.front() == '"' || code.front() == '\'') && code.back() == code.front()) {
        code = code.substr(1, code.size() - 2);
    }
    Expected e;
    e.cut = code.size() > IniDocument::kMaxValueBytes;
    e.value = Codec().Decode(Trim(code));
    return e;
}

void CheckWritten(const IniDocument& ini, const std::string& section, const std::string& key, const Expected& e) {
    const std::string got = ini.GetIniKey(section, key);
    CheckValue(got);
    if (!e.cut) {
        Check(got == e.value);
    } else {
        Check(e.value.starts_with(got) && got.size() < e.value.size());
    }
    // Names match without regard to letter case.
    Check(ini.GetIniKey(Lower(section), Lower(key)) == got);
}

struct Entry {
    std::string section;  // UTF-8, as asked
    std::string key;
    std::string value;  // as read before any write
    std::string sectionCode = Codec().Encode(section);  // in the code page
    std::string keyCode = Codec().Encode(key);
};

// Every entry read before reads the same, except those named like `section` (and `key`,
// when given).
void CheckOthers(const IniDocument& ini, const std::vector<Entry>& entries, const std::string& section,
                 const std::string* key) {
    const std::string s = Codec().Encode(section);
    const std::string k = key != nullptr ? Codec().Encode(*key) : std::string();
    for (const Entry& e : entries) {
        if (SameName(e.sectionCode, s) && (key == nullptr || SameName(e.keyCode, k))) continue;
        Check(ini.GetIniKey(e.section, e.key) == e.value);
    }
}

// The text an edit leaves, as the file layer writes it and the next read finds it.
// Writing that text out again must give the same bytes: checked when `stable` (the first
// rewrite of an input and the last of each series of edits, which is enough to catch a
// text that changes when written again without paying for it after every edit).
enum class Stable { Check, Skip };
IniDocument Reread(const IniDocument& edited, Stable stable = Stable::Skip) {
    std::string text = edited.Serialise();
    if (stable == Stable::Skip) return IniDocument(Codec(), std::move(text));
    IniDocument again(Codec(), text);
    Check(again.Serialise() == text);
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    IniDocument ini(Codec(), std::string(file));
    // What the first rewrite would put in the file reads as the input does.
    const IniDocument asRead = Reread(ini, Stable::Check);

    // ---- Reading ----
    std::vector<std::string> rawSections;
    std::vector<std::string> rawKeys;
    ScanNames(file, 2, rawSections, rawKeys);
    std::vector<std::string> sections{"web"};
    std::vector<std::string> keys{"site"};
    for (const auto& s : rawSections) sections.push_back(Codec().Decode(s));
    for (const auto& k : rawKeys) keys.push_back(Codec().Decode(k));
    std::vector<Entry> entries;
    entries.reserve(sections.size() * keys.size());
    for (const auto& s : sections) {
        for (const auto& k : keys) {
            std::string v = ini.GetIniKey(s, k);
            CheckValue(v);
            Check(asRead.GetIniKey(s, k) == v);
            entries.push_back({s, k, std::move(v)});
        }
    }

    // ---- Writing and deleting in a new section ----
    const std::string value = WritableText(file.substr(file.size() > 1100 ? file.size() - 1100 : 0));
    const std::string other = WritableText(file.substr(0, std::min<std::size_t>(file.size(), 40)));
    const Expected valueBack = ReadBack(value);
    const Expected otherBack = ReadBack(other);
    std::string key = "Key";
    for (const auto& k : keys) {
        if (WritableName(k, false)) {
            key = k;
            break;
        }
    }
    const std::string lowerFile = Lower(file);
    std::string fresh = "zindle fuzz";
    while (lowerFile.find(fresh) != std::string::npos) fresh += 'x';

    const auto write = [&ini](const std::string& section, const std::string& k, const std::string& v) {
        Check(ini.WriteIniKeys(section, {{k, v}}) == 1);
        ini = Reread(ini);
    };
    write(fresh, key, value);
    CheckWritten(ini, fresh, key, valueBack);
    CheckOthers(ini, entries, fresh, nullptr);
    const std::string key2 = SameName(Codec().Encode(key), "second") ? "third" : "second";
    write(fresh, key2, other);
    CheckWritten(ini, fresh, key2, otherBack);
    CheckWritten(ini, fresh, key, valueBack);
    write(fresh, key, other);  // replaces
    CheckWritten(ini, fresh, key, otherBack);
    Check(ini.DelIniKey(fresh, key));
    ini = Reread(ini);
    Check(ini.GetIniKey(fresh, key).empty());
    CheckWritten(ini, fresh, key2, otherBack);
    Check(ini.DelIniSec(fresh));
    ini = Reread(ini, Stable::Check);
    Check(ini.GetIniKey(fresh, key2).empty());
    CheckOthers(ini, entries, fresh, nullptr);
    // Deleting what is not there changes nothing (the file layer then leaves the file alone).
    const std::string before = ini.Serialise();
    Check(!ini.DelIniKey(fresh, key));
    Check(!ini.DelIniSec(fresh));
    Check(ini.Serialise() == before);

    // ---- Writing and deleting in the file's first section ----
    if (!rawSections.empty()) {
        const std::string section = Codec().Decode(rawSections.front());
        if (WritableName(section, true) && Codec().Encode(section) == rawSections.front()) {
            write(section, key, value);
            CheckWritten(ini, section, key, valueBack);
            CheckOthers(ini, entries, section, &key);
            Check(ini.DelIniKey(section, key));
            ini = Reread(ini);
            CheckOthers(ini, entries, section, &key);
            Check(ini.DelIniSec(section));
            ini = Reread(ini, Stable::Check);
            CheckOthers(ini, entries, section, nullptr);
        }
    }
    return 0;
}
