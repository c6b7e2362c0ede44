/*
 * Finds secret files: a credential is a regular file of that name in the given directory, and the
 * database password's file is the operator's path when one is set, else that credential.
 */
#include "server/credentials.h"

#include <filesystem>

namespace zindle::server {

std::string CredentialFile(const char* directory, std::string_view name) {
    if (directory == nullptr || *directory == '\0' || name.empty()) return {};
    const std::filesystem::path file = std::filesystem::path(directory) / name;
    std::error_code ec;
    // The error_code overload does not throw, so a failed check also gives an empty string.
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

std::string DbPasswordFile(const std::string& named, const char* credentialsDirectory) {
    // An operator's path is returned without checking that the file exists.
    if (!named.empty()) return named;
    return CredentialFile(credentialsDirectory, kDbPasswordCredential);
}

}  // namespace zindle::server
