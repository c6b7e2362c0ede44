#pragma once
// Player accounts in SQLite. A credential is kept only as a salted PBKDF2-HMAC-SHA256
// digest; it is never stored, logged or returned in the clear. Every statement binds its
// values.

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

namespace zindle::server {

struct Account {
    std::int64_t id = 0;
    std::string name;  // login name, printable ASCII
    std::string nick;  // UTF-8
    std::string face = "m1";
    int sex = 1;
    std::string area;  // UTF-8
    std::string club;  // UTF-8
    std::int64_t coins = 0;
    std::int64_t points = 0;
    int level = 1;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    std::int64_t logins = 0;
    std::int64_t drops = 0;
};

enum class AuthResult { Accepted, UnknownAccount, WrongCredential, StoreFailed };

class AccountStore {
public:
    // iterations: PBKDF2 rounds for new digests (stored per account, so it can change).
    AccountStore(QString path, int iterations);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens the file and creates the table; false with a reason on failure.
    bool Open(std::string* error);

    struct Auth {
        AuthResult result = AuthResult::StoreFailed;
        Account account;
    };
    Auth Authenticate(const std::string& name, const std::string& credential);
    // A new account with a fresh salt; nothing when the name is taken or the store fails.
    std::optional<Account> Create(const Account& fields, const std::string& credential);
    std::optional<Account> Load(const std::string& name);
    // Writes the game values (coins, points, level, counters, profile); false on failure.
    bool Save(const Account& account);

private:
    QString path_;
    QString connection_;
    int iterations_;
    bool open_ = false;
};

// PBKDF2-HMAC-SHA256 of the credential with the salt, 32 bytes.
std::string DeriveCredentialDigest(const std::string& credential, const std::string& salt, int iterations);
// Equal strings compared in time that does not depend on where they differ.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

}  // namespace zindle::server
