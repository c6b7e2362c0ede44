#include "media/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "protocol/cp936.h"

namespace zindle::media {

namespace {

struct FileBytes {
    enum { Missing, Read, Unreadable } state = Missing;
    std::string bytes;
};

FileBytes ReadFile(const std::string& path) {
    FileBytes f;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        f.state = status.type() == std::filesystem::file_type::not_found ? FileBytes::Missing : FileBytes::Unreadable;
        return f;
    }
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.state = in.bad() ? FileBytes::Unreadable : FileBytes::Read;
    return f;
}

// The whole text to a temporary file beside the file, then renamed over it.
bool Save(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

}  // namespace

std::string classIniFile::GetIniKey(const std::string& strSection, const std::string& strKey) const {
    FileBytes file = ReadFile(path_);
    if (file.state != FileBytes::Read) return {};
    protocol::Cp936 cp;
    return IniDocument(cp, std::move(file.bytes)).GetIniKey(strSection, strKey);
}

std::vector<std::string> classIniFile::GetIniKeys(const std::string& strSection,
                                                  const std::vector<std::string>& keys) const {
    FileBytes file = ReadFile(path_);
    if (file.state != FileBytes::Read) return std::vector<std::string>(keys.size());
    protocol::Cp936 cp;
    return IniDocument(cp, std::move(file.bytes)).GetIniKeys(strSection, keys);
}

bool classIniFile::WriteIniKey(const std::string& strSection, const std::string& strKey, const std::string& strValue) {
    return WriteIniKeys(strSection, {{strKey, strValue}});
}

bool classIniFile::WriteIniKeys(const std::string& strSection,
                                const std::vector<std::pair<std::string, std::string>>& entries) {
    // A file that is there but cannot be read would be replaced by the new keys alone.
    FileBytes file = ReadFile(path_);
    if (file.state == FileBytes::Unreadable) return false;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    const std::size_t written = doc.WriteIniKeys(strSection, entries);
    // Nothing that can be written leaves the file as it was.
    if (written == 0) return false;
    return Save(path_, doc.Serialise()) && written == entries.size();
}

bool classIniFile::DelIniKey(const std::string& SectionName, const std::string& KeyWord) {
    FileBytes file = ReadFile(path_);
    if (file.state != FileBytes::Read) return true;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    return !doc.DelIniKey(SectionName, KeyWord) || Save(path_, doc.Serialise());
}

bool classIniFile::DelIniSec(const std::string& SectionName) {
    FileBytes file = ReadFile(path_);
    if (file.state != FileBytes::Read) return true;
    protocol::Cp936 cp;
    IniDocument doc(cp, std::move(file.bytes));
    return !doc.DelIniSec(SectionName) || Save(path_, doc.Serialise());
}

}  // namespace zindle::media
