#pragma once
// Secrets handed over by the service manager. systemd's LoadCredential= puts each one in a
// file of its own under $CREDENTIALS_DIRECTORY, readable by the service alone and never
// part of its command line or environment.

#include <string>
#include <string_view>

namespace zindle::server {

// The credential that holds the PostgreSQL password.
inline constexpr std::string_view kDbPasswordCredential = "db-password";

// The file of credential `name` in `directory` (the value of $CREDENTIALS_DIRECTORY, or
// null), or empty when there is no such directory or file.
std::string CredentialFile(const char* directory, std::string_view name);

// The database password's file: the one named by the operator, else the service's
// credential, else none (the password may then come from the environment).
std::string DbPasswordFile(const std::string& named, const char* credentialsDirectory);

}  // namespace zindle::server
