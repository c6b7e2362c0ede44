/*
 * Provides one database for each test. For SQLite that is a file inside the fixture's own
 * temporary folder. For PostgreSQL it creates a database with a random name on the server given in
 * ZINDLE_TEST_POSTGRES, and the destructor drops it again. Any setup failure leaves ready_ false
 * and records the reason in why_, so callers check Ready before using Location or Text. Admin
 * opens a short-lived named Qt connection for each CREATE or DROP statement.
 */
#include "store_fixture.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cstdlib>

namespace zindle::server::testing {

namespace {
// Runs one statement on the server's maintenance database.
bool Admin(const StoreLocation& l, const QString& sql, std::string* why) {
    // The counter gives each call its own connection name, so calls never clash in Qt's connection
    // registry. It is atomic, so concurrent callers also get distinct names.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("zindle-test-admin-%1").arg(counter++);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QString::fromStdString(l.host));
        db.setPort(l.port);
        db.setUserName(QString::fromStdString(l.user));
        db.setDatabaseName(QString::fromStdString(l.database));
        if (!l.password.empty()) db.setPassword(QString::fromStdString(l.password));
        if (!db.open()) {
            *why = db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok) *why = q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
}  // namespace

TestDatabase::TestDatabase(StoreKind kind) : kind_(kind) {
    if (kind == StoreKind::Sqlite) {
        // For SQLite, readiness depends only on the temporary folder. No file is created here.
        location_ = StoreLocation::SqliteFile(dir_.filePath("accounts.db").toStdString());
        ready_ = dir_.isValid();
        if (!ready_) why_ = "no temporary folder";
        return;
    }
    const char* env = std::getenv("ZINDLE_TEST_POSTGRES");
    if (!env || !*env) {
        why_ = "PostgreSQL is not available: ZINDLE_TEST_POSTGRES is not set (scripts/test.sh starts a server of its "
               "own and sets it; by hand: eval \"export $(scripts/postgres.sh start DIR)\")";
        return;
    }
    const auto admin = ParseStoreLocation(env, &why_);
    if (!admin || admin->kind != StoreLocation::Kind::Postgres) {
        why_ = "ZINDLE_TEST_POSTGRES is no postgresql:// location: " + why_;
        return;
    }
    admin_ = *admin;
    LoadStorePassword(admin_, "", nullptr);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        why_ = "PostgreSQL is not available: Qt's QPSQL driver is missing (libqt6sql6-psql)";
        return;
    }
    location_ = admin_;
    // The suffix is a random number below 10^12, for example zt_482193017366. The name holds only
    // lowercase letters, an underscore and digits, so it can be spliced unquoted into CREATE
    // DATABASE.
    location_.database = "zt_" + std::to_string(QRandomGenerator::system()->generate64() % 1000000000000ull);
    if (!Admin(admin_, QStringLiteral("CREATE DATABASE %1").arg(QString::fromStdString(location_.database)), &why_)) {
        why_ = "PostgreSQL at " + admin_.Describe() + " is not available: " + why_;
        return;
    }
    ready_ = true;
}

TestDatabase::~TestDatabase() {
    // Drops the database only if this fixture created it. WITH (FORCE) ends sessions that are
    // still connected, so the drop is not refused. The error text is ignored.
    if (kind_ == StoreKind::Postgres && ready_) {
        std::string why;
        Admin(admin_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromStdString(location_.database)),
              &why);
    }
}

std::string TestDatabase::Text() const {
    if (kind_ == StoreKind::Sqlite) return location_.path;
    return location_.Describe();
}

}  // namespace zindle::server::testing
