#pragma once
// Reading and writing profile (INI) files on disk. The rules of the format (names without
// regard to letter case, blanks that do not count, code page 936, lines kept as they are)
// live in IniDocument; this class reads the file into one and writes it back whole.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "media/ini_document.h"

namespace zindle::media {

// classIniFile: reads and writes keys of one INI file, as the profile-string functions do.
class ProfileFile {
public:
    static constexpr std::size_t kMaxValueBytes = IniDocument::kMaxValueBytes;
    // A file larger than this, or of more lines, is not read: it counts as unreadable, and
    // so does anything at the path that is not a regular file. No real file comes near:
    // chat.ini's lists hold half a megabyte at most, and info.vq grows by under 3 KB (about
    // 60 lines) for each hand of one stay at a table.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr std::size_t kMaxFileLines = 1u << 20;

    void SetINIFileName(std::string path) { path_ = std::move(path); }
    const std::string& INIFileName() const { return path_; }

    // The key's value, "" when the file, the section or the key does not exist (or the
    // file cannot be read). Values longer than 1023 bytes (in the file's code page) are cut.
    std::string GetIniKey(const std::string& strSection, const std::string& strKey) const;
    // Several keys of one section, in the order asked, from one reading of the file.
    std::vector<std::string> GetIniKeys(const std::string& strSection, const std::vector<std::string>& keys) const;
    // Creates the file, the section and the key as needed; replaces an existing value.
    // A write goes to a new file of its own beside it that is renamed over the old one, so
    // the file is never left half written and no link is ever written through; the read and
    // the rewrite hold the file's lock (its companion ".lock" file), so two clients that
    // write the same file lose none of each other's keys. Returns false, changing nothing, when the file could not be
    // read or written, or when a name or the value could not come back as written: a line
    // break, a character code page 936 lacks, a key with '=' or starting with ';' or '[',
    // a section name with ']'.
    bool WriteIniKey(const std::string& strSection, const std::string& strKey, const std::string& strValue);
    // Several keys of one section in one rewrite of the file. An entry that could not come
    // back as written is left out (the others are written) and the result is false.
    bool WriteIniKeys(const std::string& strSection, const std::vector<std::pair<std::string, std::string>>& entries);
    // Removing from a missing file succeeds; from one that cannot be read or rewritten, fails.
    bool DelIniKey(const std::string& SectionName, const std::string& KeyWord);
    bool DelIniSec(const std::string& SectionName);

private:
    std::string path_;
};

}  // namespace zindle::media
