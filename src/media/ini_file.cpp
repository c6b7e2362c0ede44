#include "media/ini_file.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/files.h"
#include "protocol/cp936.h"

namespace zindle::media {

namespace {

using platform::FileRead;

FileRead ReadFile(const std::string& path) {
    FileRead file = platform::ReadRegularFile(path, ProfileFile::kMaxFileBytes);
    // The reader keeps a few words for every line: a file of nothing but line ends would
    // cost far more memory than its size.
    if (file.state == FileRead::Read &&
        static_cast<std::size_t>(std::count(file.bytes.begin(), file.bytes.end(), '\n')) > ProfileFile::kMaxFileLines) {
        return {FileRead::Unreadable, {}};
    }
    return file;
}

// How long a rewrite waits for another client that is rewriting the same file.
constexpr std::chrono::milliseconds kLockWait{2000};

}  // namespace

std::string ProfileFile::GetIniKey(const std::string& strSection, const std::string& strKey) const {
    FileRead file = ReadFile(path_);
    if (file.state != FileRead::Read) return {};
    protocol::Cp936 cp;
    return IniDocument(cp, std::move(file.bytes)).GetIniKey(strSection, strKey);
}

std::vector<std::string> ProfileFile::GetIniKeys(const std::string& strSection,
                                                  const std::vector<std::string>& keys) const {
    FileRead file = ReadFile(path_);
    if (file.state != FileRead::Read) return std::vector<std::string>(keys.size());
    protocol::Cp936 cp;
    return IniDocument(cp, std::move(file.bytes)).GetIniKeys(strSection, keys);
}

bool ProfileFile::WriteIniKey(const std::string& strSection, const std::string& strKey, const std::string& strValue) {
    return WriteIniKeys(strSection, {{strKey, strValue}});
}

bool ProfileFile::WriteIniKeys(const std::string& strSection,
                                const std::vector<std::pair<std::string, std::string>>& entries) {
    // Another client may be rewriting the same file: its keys and ours both land, one
    // rewrite after the other.
    const platform::FileLock lock(path_, kLockWait);
    if (!lock.Held()) return false;
    // A file that is there but cannot be read would be replaced by the new keys alone.
    FileRead file = ReadFile(path_);
    if (file.state == FileRead::Unreadable) return false;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    const std::size_t written = doc.WriteIniKeys(strSection, entries);
    // Nothing that can be written leaves the file as it was.
    if (written == 0) return false;
    return platform::ReplaceFile(path_, doc.Serialise()) && written == entries.size();
}

bool ProfileFile::DelIniKey(const std::string& SectionName, const std::string& KeyWord) {
    const platform::FileLock lock(path_, kLockWait);
    if (!lock.Held()) return false;
    FileRead file = ReadFile(path_);
    if (file.state != FileRead::Read) return file.state == FileRead::Missing;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    return !doc.DelIniKey(SectionName, KeyWord) || platform::ReplaceFile(path_, doc.Serialise());
}

bool ProfileFile::DelIniSec(const std::string& SectionName) {
    const platform::FileLock lock(path_, kLockWait);
    if (!lock.Held()) return false;
    FileRead file = ReadFile(path_);
    if (file.state != FileRead::Read) return file.state == FileRead::Missing;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    return !doc.DelIniSec(SectionName) || platform::ReplaceFile(path_, doc.Serialise());
}

}  // namespace zindle::media
