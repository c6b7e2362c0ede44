#pragma once
// Where the accounts and the live tables are kept: an SQLite file (the default) or a
// PostgreSQL database shared by several server processes. The password of a database is
// never part of the location: it comes from the environment or from a file.

#include <optional>
#include <string>

namespace zindle::server {

struct StoreLocation {
    enum class Kind { Sqlite, Postgres } kind = Kind::Sqlite;
    std::string path;  // SQLite: the file
    // PostgreSQL
    std::string user;
    std::string host;
    int port = 5432;
    std::string database;
    std::string password;  // filled from the environment or a file, never from --db

    std::string Describe() const;  // for log lines: no password
    static StoreLocation SqliteFile(std::string file) {
        StoreLocation l;
        l.path = std::move(file);
        return l;
    }
};

// "postgresql://user@host[:port]/dbname" or a file name. A location that carries a
// password ("user:secret@") is refused: it would show in the process list.
std::optional<StoreLocation> ParseStoreLocation(const std::string& text, std::string* error);

// The password of a PostgreSQL location: the file when one is named (first line), else
// ZINDLE_DB_PASSWORD, else PGPASSWORD; empty when none (the server may not need one).
bool LoadStorePassword(StoreLocation& location, const std::string& passwordFile, std::string* error);

}  // namespace zindle::server
