#pragma once
// A database for one test: an SQLite file in a temporary folder, or a fresh database on
// the PostgreSQL server named by ZINDLE_TEST_POSTGRES (scripts/test.sh starts one), dropped
// afterwards. Without that server the fixture is not ready and says why.

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "server/store_location.h"

namespace zindle::server::testing {

enum class StoreKind { Sqlite, Postgres };

class TestDatabase {
public:
    explicit TestDatabase(StoreKind kind);
    ~TestDatabase();
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    const StoreLocation& Location() const { return location_; }
    // As the server's --db takes it.
    std::string Text() const;

private:
    StoreKind kind_;
    QTemporaryDir dir_;
    StoreLocation location_;
    StoreLocation admin_;
    bool ready_ = false;
    std::string why_;
};

}  // namespace zindle::server::testing
