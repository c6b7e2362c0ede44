/*
 * Keeps player accounts, settled hands, live table states and seat leases in one SQL database: a
 * SQLite file or a PostgreSQL server, as the StoreLocation chooses. Open prepares the file or
 * connection and CreateSchema makes the four tables; each AccountStore has its own named Qt
 * connection, and most methods give an empty or failed result while open_ is false. Settle is a
 * finished hand's path: in one transaction it marks the hand's uid, reads the players' accounts in
 * id order, splits coins with ZeroSumCoins, and writes the new totals and, when given, the table's
 * state. Credentials are stored as a salt plus a PBKDF2 digest; failing queries leave their text
 * in lastError_.
 */
#include "server/account_store.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/rules.h"
#include "server/table_record.h"

namespace zindle::server {

namespace {
// Products such as score * pool in ZeroSumCoins can pass 64 bits before the division brings them
// back into range; this compiler-extension type holds them.
__extension__ typedef __int128 Wide;  // products of two coin amounts
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// CreateSchema makes this many tries, 50 ms apart, before it reports the last error.
constexpr int kSchemaAttempts = 3;   // two processes creating the tables at once may collide
constexpr int kSqliteBusyMs = 5000;  // another connection's transaction is waited for this long

// Explicit lengths keep embedded zero bytes, which a random salt or a digest can contain. Bytes
// and Std carry the binary columns; Text and Utf8 carry text as UTF-8.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QVariant& v) { return v.toString().toStdString(); }

// Sixteen bytes, each drawn from 0..255 with Qt's system generator. A fresh salt per account gives
// equal credentials different digests.
std::string RandomSalt() {
    std::string salt(kSaltBytes, '\0');
    for (auto& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return salt;
}

// FromRow reads these columns by position. A column added here must be added at the same offset
// there; the schema and Create's INSERT keep their own column lists.
constexpr const char* kColumns =
    "id, name, nick, face, sex, area, club, coins, points, level, wins, losses, logins, drops";

// first skips leading columns of a wider SELECT. Authenticate selects salt, iterations and digest
// first and passes 3, so value(3) is the id.
Account FromRow(const QSqlQuery& q, int first = 0) {
    Account a;
    a.id = q.value(first + 0).toLongLong();
    a.name = Utf8(q.value(first + 1));
    a.nick = Utf8(q.value(first + 2));
    a.face = Utf8(q.value(first + 3));
    a.sex = q.value(first + 4).toInt();
    a.area = Utf8(q.value(first + 5));
    a.club = Utf8(q.value(first + 6));
    a.coins = q.value(first + 7).toLongLong();
    a.points = q.value(first + 8).toLongLong();
    a.level = q.value(first + 9).toInt();
    a.wins = q.value(first + 10).toLongLong();
    a.losses = q.value(first + 11).toLongLong();
    a.logins = q.value(first + 12).toLongLong();
    a.drops = q.value(first + 13).toLongLong();
    return a;
}

// Both engines get the same columns. PostgreSQL needs BIGSERIAL and BYTEA where SQLite uses
// INTEGER PRIMARY KEY AUTOINCREMENT and BLOB. IF NOT EXISTS lets every Open run this on an
// existing database.
const char* AccountsTable(bool postgres) {
    return postgres ? "CREATE TABLE IF NOT EXISTS accounts ("
                      " id BIGSERIAL PRIMARY KEY,"
                      " name TEXT NOT NULL UNIQUE,"
                      " salt BYTEA NOT NULL, iterations INTEGER NOT NULL, digest BYTEA NOT NULL,"
                      " nick TEXT NOT NULL, face TEXT NOT NULL, sex INTEGER NOT NULL,"
                      " area TEXT NOT NULL, club TEXT NOT NULL,"
                      " coins BIGINT NOT NULL, points BIGINT NOT NULL, level INTEGER NOT NULL,"
                      " wins BIGINT NOT NULL, losses BIGINT NOT NULL,"
                      " logins BIGINT NOT NULL, drops BIGINT NOT NULL)"
                    : "CREATE TABLE IF NOT EXISTS accounts ("
                      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " name TEXT NOT NULL UNIQUE,"
                      " salt BLOB NOT NULL, iterations INTEGER NOT NULL, digest BLOB NOT NULL,"
                      " nick TEXT NOT NULL, face TEXT NOT NULL, sex INTEGER NOT NULL,"
                      " area TEXT NOT NULL, club TEXT NOT NULL,"
                      " coins INTEGER NOT NULL, points INTEGER NOT NULL, level INTEGER NOT NULL,"
                      " wins INTEGER NOT NULL, losses INTEGER NOT NULL,"
                      " logins INTEGER NOT NULL, drops INTEGER NOT NULL)";
}

// One row per settled hand, keyed by its uid. Settle inserts here first and treats a conflict as a
// hand already booked, so repeating a settlement changes nothing.
constexpr const char* kSettlementsTable =
    "CREATE TABLE IF NOT EXISTS settlements ("
    " uid TEXT PRIMARY KEY, instance TEXT NOT NULL, thread_index BIGINT NOT NULL, summary TEXT NOT NULL)";
// Who plays where: an account holds one seat across every server of the database.
constexpr const char* kLeasesTable =
    "CREATE TABLE IF NOT EXISTS seat_leases ("
    " account_id BIGINT PRIMARY KEY, instance TEXT NOT NULL, expires_at BIGINT NOT NULL)";
// The encoded state of each open table, one row per (instance, table_id), so several servers
// sharing the database keep their tables apart.
constexpr const char* kTablesTable =
    "CREATE TABLE IF NOT EXISTS live_tables ("
    " instance TEXT NOT NULL, table_id INTEGER NOT NULL, state TEXT NOT NULL,"
    " PRIMARY KEY (instance, table_id))";

// A new SQLite file starts as an empty file of mode 0600; SQLite gives its journal files
// the mode of the database. A file made by an older server (or by hand) may be readable by
// others: it and its journal files are made the owner's alone, and `tightened` says which.
bool PrepareSqliteFile(const std::string& path, std::string* error, std::vector<std::string>* tightened) {
    // An in-memory or unnamed database has no file to prepare.
    if (path == ":memory:" || path.empty()) return true;
    // O_CREAT with 0600 makes a missing file owner-only from the start. An existing file keeps its
    // mode until tighten checks it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    // Only a regular file with some group or other bit set is changed, and only a successful
    // fchmod is recorded, so tightened lists just the files this call narrowed. Example: mode 0644
    // has 044 within 077, becomes 0600 and is listed; a file already at 0600 is left alone.
    auto tighten = [&](int file, const std::string& name) {
        struct stat st {};
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0 && ::fchmod(file, 0600) == 0)
            tightened->push_back(name);
    };
    tighten(fd, path);
    ::close(fd);
    // SQLite in WAL mode keeps these two side files beside the database, and one left from an
    // earlier run may have wider access.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = path + suffix;
        const int j = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        if (j < 0) continue;  // not there: SQLite makes it with the database's mode
        tighten(j, journal);
        ::close(j);
    }
    // A failed tighten is not an error; only failing to open the database path makes this return
    // false.
    return true;
}
}  // namespace

// held gives (coins before, hand score) for each player, and out gives each player's coins after.
// Losers pay through CoinsAfter, which may take less than their score; the unpaid part is the
// shortfall. Winners then share only what is left of what they were owed. When the scores sum to
// zero, that pool equals what the losers actually paid.
std::vector<std::int64_t> ZeroSumCoins(const std::vector<std::pair<std::int64_t, std::int64_t>>& held) {
    std::vector<std::int64_t> out(held.size());
    std::int64_t shortfall = 0;  // what losers were to pay and had not
    std::int64_t owed = 0;
    int largest = -1;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const auto [coins, score] = held[i];
        out[i] = CoinsAfter(coins, score);
        // -score is what the loser owed and coins - out[i] is what CoinsAfter took. For example, a
        // score of -100 against 60 coins that CoinsAfter brings to 0 adds 100 - 60 = 40.
        if (score < 0) shortfall += -score - (coins - out[i]);
        if (score > 0) {
            owed += score;
            // Ties keep the earlier player, because only a strictly larger score replaces largest.
            if (largest < 0 || score > held[static_cast<std::size_t>(largest)].second) largest = static_cast<int>(i);
        }
    }
    // With nothing unpaid, or with no winner, the first pass is already the answer.
    if (shortfall <= 0 || owed <= 0) return out;
    // The winners share what was paid, in the proportions they won; the largest winner
    // takes what rounding leaves.
    const std::int64_t pool = std::max<std::int64_t>(owed - shortfall, 0);
    std::int64_t handedOut = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const auto [coins, score] = held[i];
        if (score <= 0) continue;
        // Worked example: winners of +300 and +100 (owed 400) with a shortfall of 100 give a pool
        // of 300, so they get 300*300/400 = 225 and 100*300/400 = 75. The division rounds down.
        const auto paid = static_cast<std::int64_t>(static_cast<Wide>(score) * pool / owed);
        out[i] = CoinsAfter(coins, paid);
        handedOut += paid;
    }
    // This hands out the rounding remainder. With scores 2 and 1 and a pool of 2, the shares are
    // 4/3 -> 1 and 2/3 -> 0, so the largest winner also gets the leftover 1. largest is set here
    // because owed > 0 means some score was positive.
    out[static_cast<std::size_t>(largest)] += pool - handedOut;
    return out;
}

// PBKDF2 with HMAC-SHA256 from OpenSSL, giving 32 bytes. An empty string is the failure value;
// Authenticate treats it as a wrong credential, and Create as a failed create.
std::string DeriveCredentialDigest(const std::string& credential, const std::string& salt, int iterations) {
    unsigned char out[kDigestBytes];
    if (PKCS5_PBKDF2_HMAC(credential.data(), static_cast<int>(credential.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kDigestBytes, out) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(out), kDigestBytes);
}

// Only a length difference returns early. Otherwise the loop runs over every byte, wherever the
// first mismatch lies.
bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

AccountStore::AccountStore(StoreLocation location, int iterations)
    : location_(std::move(location)), iterations_(iterations) {
    // Qt keys database connections by name. The shared atomic counter gives each store a distinct
    // name, e.g. zindle-accounts-0 and then zindle-accounts-1, so two stores do not share or
    // replace a connection.
    static std::atomic<int> counter{0};
    connection_ = QStringLiteral("zindle-accounts-%1").arg(counter++);
}

// Shorthand for a store on a SQLite file.
AccountStore::AccountStore(QString sqlitePath, int iterations)
    : AccountStore(StoreLocation::SqliteFile(sqlitePath.toStdString()), iterations) {}

// The QSqlDatabase handle lives only in the inner block, so no handle exists when removeDatabase
// runs; Qt warns when one still does.
AccountStore::~AccountStore() {
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool AccountStore::Open(std::string* error) {
    // fail records the reason in lastError_ as well as in error, which may be null.
    auto fail = [&](const std::string& why) {
        lastError_ = why;
        if (error) *error = why;
        return false;
    };
    QSqlDatabase db;
    if (Postgres()) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return fail("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
        db.setHostName(Text(location_.host));
        db.setPort(location_.port);
        db.setUserName(Text(location_.user));
        db.setDatabaseName(Text(location_.database));
        if (!location_.password.empty()) db.setPassword(Text(location_.password));
        // Limits the wait for the PostgreSQL server to 10 seconds.
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        // The file is created, and its mode checked, before the driver opens it; files whose mode
        // was narrowed end up in tightened_. This early return leaves lastError_ as it was, unlike
        // fail.
        if (!PrepareSqliteFile(location_.path, error, &tightened_)) return false;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(Text(location_.path));
        // A statement waits up to kSqliteBusyMs for another connection's lock before it fails as
        // busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyMs));
    }
    // When the open fails, open_ stays false.
    if (!db.open()) return fail(db.lastError().text().toStdString());
    return CreateSchema(error);
}

bool AccountStore::CreateSchema(std::string* error) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!Postgres()) {
        // Several connections share the file (the login workers, the writer): readers do
        // not wait for the writer, and a commit does not wait for the disk each time.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    std::string why;
    // All four CREATE statements must succeed in one attempt. After a failure, the whole set is
    // tried again 50 ms later, and after the last attempt the final error is reported. This is the
    // only place that sets open_ to true.
    for (int attempt = 0; attempt < kSchemaAttempts; ++attempt) {
        if (q.exec(QString::fromLatin1(AccountsTable(Postgres()))) && q.exec(QString::fromLatin1(kSettlementsTable)) &&
            q.exec(QString::fromLatin1(kTablesTable)) && q.exec(QString::fromLatin1(kLeasesTable))) {
            open_ = true;
            return true;
        }
        why = q.lastError().text().toStdString();
        QThread::msleep(50);
    }
    lastError_ = why;
    if (error) *error = why;
    return false;
}

bool AccountStore::Reconnect() {
    // SQLite needs no reconnection, so this just reports whether the store is open. On PostgreSQL,
    // a store whose connection was never added gets a full Open.
    if (!Postgres()) return open_;
    if (!QSqlDatabase::contains(connection_)) return Open(nullptr);
    // A connection the database server dropped (a restart, a failover) stays broken: a
    // new one is made instead.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    db.close();
    if (!db.open()) {
        lastError_ = db.lastError().text().toStdString();
        open_ = false;
        return false;
    }
    // The schema is created only when the store was not yet, or no longer, open.
    return open_ || CreateSchema(nullptr);
}

// Gives UnknownAccount when no row has the name, WrongCredential when the digest differs or cannot
// be derived, and otherwise Accepted with the account. When the store is closed or the query
// fails, out is returned as default-constructed.
AccountStore::Auth AccountStore::Authenticate(const std::string& name, const std::string& credential) {
    Auth out;
    if (!open_) return out;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT salt, iterations, digest, %1 FROM accounts WHERE name = ?").arg(kColumns));
    q.addBindValue(Text(name));
    if (!q.exec()) {
        lastError_ = q.lastError().text().toStdString();
        return out;
    }
    if (!q.next()) {
        out.result = AuthResult::UnknownAccount;
        return out;
    }
    const std::string salt = Std(q.value(0).toByteArray());
    // Each row carries its own iteration count, so accounts made under an earlier iterations_
    // still verify.
    const int iterations = q.value(1).toInt();
    const std::string digest = Std(q.value(2).toByteArray());
    const Account account = FromRow(q, 3);
    // The result row is released before the digest is derived.
    q.finish();
    const std::string given = DeriveCredentialDigest(credential, salt, iterations);
    if (given.empty() || !ConstantTimeEqual(given, digest)) {
        out.result = AuthResult::WrongCredential;
        return out;
    }
    out.account = account;
    out.result = AuthResult::Accepted;
    return out;
}

// The table enforces unique names: a second account with the same name fails the INSERT and
// returns nullopt, with the error in lastError_. The reload gives the caller the id the database
// assigned.
std::optional<Account> AccountStore::Create(const Account& f, const std::string& credential) {
    if (!open_) return std::nullopt;
    const std::string salt = RandomSalt();
    const std::string digest = DeriveCredentialDigest(credential, salt, iterations_);
    if (digest.empty()) return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral(
        "INSERT INTO accounts (name, salt, iterations, digest, nick, face, sex, area, club,"
        " coins, points, level, wins, losses, logins, drops)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The sixteen bound values follow the INSERT's column list one for one.
    q.addBindValue(Text(f.name));
    q.addBindValue(Bytes(salt));
    q.addBindValue(iterations_);
    q.addBindValue(Bytes(digest));
    q.addBindValue(Text(f.nick));
    q.addBindValue(Text(f.face));
    q.addBindValue(f.sex);
    q.addBindValue(Text(f.area));
    q.addBindValue(Text(f.club));
    q.addBindValue(static_cast<qlonglong>(f.coins));
    q.addBindValue(static_cast<qlonglong>(f.points));
    q.addBindValue(f.level);
    q.addBindValue(static_cast<qlonglong>(f.wins));
    q.addBindValue(static_cast<qlonglong>(f.losses));
    q.addBindValue(static_cast<qlonglong>(f.logins));
    q.addBindValue(static_cast<qlonglong>(f.drops));
    if (!q.exec()) {
        lastError_ = q.lastError().text().toStdString();
        return std::nullopt;
    }
    return Load(f.name);
}

std::optional<Account> AccountStore::Load(const std::string& name) {
    if (!open_) return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE name = ?").arg(kColumns));
    q.addBindValue(Text(name));
    if (!q.exec() || !q.next()) return std::nullopt;
    return FromRow(q);
}

// Writes every profile field except name, salt, iterations and digest. It returns true only when
// exactly one row has the id, so an unknown id gives false.
bool AccountStore::Save(const Account& a) {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral(
        "UPDATE accounts SET nick = ?, face = ?, sex = ?, area = ?, club = ?, coins = ?, points = ?,"
        " level = ?, wins = ?, losses = ?, logins = ?, drops = ? WHERE id = ?"));
    q.addBindValue(Text(a.nick));
    q.addBindValue(Text(a.face));
    q.addBindValue(a.sex);
    q.addBindValue(Text(a.area));
    q.addBindValue(Text(a.club));
    q.addBindValue(static_cast<qlonglong>(a.coins));
    q.addBindValue(static_cast<qlonglong>(a.points));
    q.addBindValue(a.level);
    q.addBindValue(static_cast<qlonglong>(a.wins));
    q.addBindValue(static_cast<qlonglong>(a.losses));
    q.addBindValue(static_cast<qlonglong>(a.logins));
    q.addBindValue(static_cast<qlonglong>(a.drops));
    q.addBindValue(static_cast<qlonglong>(a.id));
    return q.exec() && q.numRowsAffected() == 1;
}

bool AccountStore::Begin() {
    QSqlDatabase db = QSqlDatabase::database(connection_);
    // PostgreSQL uses the driver's transaction. SQLite uses explicit statements so that Begin can
    // ask for IMMEDIATE.
    if (Postgres()) return db.transaction();
    // Take the write lock at once: two connections that both read and then write would
    // otherwise find each other in the way with no way to wait.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

// Must pair with Begin: the same engine split decides whether the driver or an explicit COMMIT
// ends the transaction.
bool AccountStore::Commit() {
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (Postgres()) return db.commit();
    QSqlQuery q(db);
    return q.exec(QStringLiteral("COMMIT"));
}

void AccountStore::Rollback() {
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (Postgres()) {
        db.rollback();
        return;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
}

// Returns Applied, AlreadyApplied when the uid was booked before, or else Failed with the
// transaction rolled back. When after is given, it receives the updated accounts in id order.
SettleOutcome AccountStore::Settle(const Settlement& s, std::vector<Account>* after) {
    if (!open_) return SettleOutcome::Failed;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (!Begin()) {
        lastError_ = db.lastError().text().toStdString();
        return SettleOutcome::Failed;
    }
    auto failed = [&](const QSqlQuery& q) {
        lastError_ = q.lastError().text().toStdString();
        Rollback();
        return SettleOutcome::Failed;
    };
    std::string summary;
    // For example, rows (7, +120) and (9, -120) give "7=120 9=-120 " as the summary column's text.
    for (const SettlementRow& r : s.rows) summary += std::to_string(r.accountId) + "=" + std::to_string(r.finalScore) + " ";
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral(
        "INSERT INTO settlements (uid, instance, thread_index, summary) VALUES (?, ?, ?, ?) ON CONFLICT (uid) DO NOTHING"));
    mark.addBindValue(Text(s.uid));
    mark.addBindValue(Text(s.instance));
    mark.addBindValue(static_cast<qlonglong>(s.threadIndex));
    mark.addBindValue(Text(summary));
    if (!mark.exec()) return failed(mark);
    // A uid already in settlements inserts nothing. The rollback ends the otherwise empty
    // transaction, and no account is booked twice.
    if (mark.numRowsAffected() == 0) {
        Rollback();
        return SettleOutcome::AlreadyApplied;
    }
    // Accounts in id order, so that two servers booking hands of the same players lock
    // them in the same order.
    std::vector<SettlementRow> rows = s.rows;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.accountId < b.accountId; });
    if (after) after->clear();
    struct Booking {
        Account account;
        std::int64_t score = 0;
    };
    std::vector<Booking> bookings;
    for (const SettlementRow& r : rows) {
        QSqlQuery read(db);
        // On PostgreSQL, FOR UPDATE locks each row until the commit. On SQLite, BEGIN IMMEDIATE
        // already holds the database's write lock.
        read.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?%2")
                         .arg(kColumns, Postgres() ? QStringLiteral(" FOR UPDATE") : QString()));
        read.addBindValue(static_cast<qlonglong>(r.accountId));
        if (!read.exec()) return failed(read);
        if (!read.next()) continue;  // an account removed meanwhile: nothing to book
        bookings.push_back({FromRow(read), r.finalScore});
    }
    // coins[i] belongs to bookings[i], because held is built in the same order. Skipped accounts
    // are in neither list.
    const std::vector<std::int64_t> coins = ZeroSumCoins([&] {
        std::vector<std::pair<std::int64_t, std::int64_t>> held;
        for (const Booking& b : bookings) held.emplace_back(b.account.coins, b.score);
        return held;
    }());
    for (std::size_t i = 0; i < bookings.size(); ++i) {
        Account& a = bookings[i].account;
        const std::int64_t score = bookings[i].score;
        a.coins = coins[i];
        a.points = PointsAfter(a.points, score);
        a.level = LevelForPoints(a.points);
        // A zero score counts as neither a win nor a loss.
        if (score > 0) ++a.wins;
        if (score < 0) ++a.losses;
        QSqlQuery write(db);
        write.prepare(QStringLiteral("UPDATE accounts SET coins = ?, points = ?, level = ?, wins = ?, losses = ? WHERE id = ?"));
        write.addBindValue(static_cast<qlonglong>(a.coins));
        write.addBindValue(static_cast<qlonglong>(a.points));
        write.addBindValue(a.level);
        write.addBindValue(static_cast<qlonglong>(a.wins));
        write.addBindValue(static_cast<qlonglong>(a.losses));
        write.addBindValue(static_cast<qlonglong>(a.id));
        if (!write.exec()) return failed(write);
        if (after) after->push_back(a);
    }
    // The table's state is written in the same transaction, so the accounts and the table row are
    // committed or rolled back together.
    if (s.table && !UpsertTable(s.instance, *s.table)) {
        Rollback();
        return SettleOutcome::Failed;
    }
    if (!Commit()) {
        lastError_ = db.lastError().text().toStdString();
        Rollback();
        return SettleOutcome::Failed;
    }
    return SettleOutcome::Applied;
}

// The counters are added to inside the statement rather than overwritten with totals, so visits
// counted through several connections add up. An unknown id updates nothing and still returns
// true.
bool AccountStore::CountVisit(std::int64_t accountId, int logins, int drops) {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("UPDATE accounts SET logins = logins + ?, drops = drops + ? WHERE id = ?"));
    q.addBindValue(logins);
    q.addBindValue(drops);
    q.addBindValue(static_cast<qlonglong>(accountId));
    if (!q.exec()) {
        lastError_ = q.lastError().text().toStdString();
        return false;
    }
    return true;
}

// There is no open_ check and no transaction of its own here; Settle and SaveTables call it inside
// theirs. excluded.state is the state just offered, and it replaces the stored one.
bool AccountStore::UpsertTable(const std::string& instance, const TableRecord& table) {
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral(
        "INSERT INTO live_tables (instance, table_id, state) VALUES (?, ?, ?)"
        " ON CONFLICT (instance, table_id) DO UPDATE SET state = excluded.state"));
    q.addBindValue(Text(instance));
    q.addBindValue(table.id);
    q.addBindValue(QString::fromStdString(EncodeTableRecord(table)));
    if (!q.exec()) {
        lastError_ = q.lastError().text().toStdString();
        return false;
    }
    return true;
}

// Either all the upserts commit together or none do. An empty list succeeds without starting a
// transaction.
bool AccountStore::SaveTables(const std::string& instance, const std::vector<const TableRecord*>& tables) {
    if (!open_) return false;
    if (tables.empty()) return true;
    if (!Begin()) return false;
    for (const TableRecord* t : tables) {
        if (!UpsertTable(instance, *t)) {
            Rollback();
            return false;
        }
    }
    if (!Commit()) {
        Rollback();
        return false;
    }
    return true;
}

bool AccountStore::DropTable(const std::string& instance, int tableId) {
    if (!open_) return false;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("DELETE FROM live_tables WHERE instance = ? AND table_id = ?"));
    q.addBindValue(Text(instance));
    q.addBindValue(tableId);
    return q.exec();
}

// The update runs only when the lease already belongs to this instance (a renewal) or has expired.
// Otherwise the conflicting row stays as it is, no row counts as affected, and the result is
// HeldElsewhere. Example: a lease held by instance B until 1000 gives HeldElsewhere to A at now
// 900 and Taken at now 1001; the new expiry is now + ttl.
LeaseOutcome AccountStore::TakeLease(std::int64_t accountId, const std::string& instance, std::int64_t nowSeconds,
                                     std::int64_t ttlSeconds) {
    if (!open_) return LeaseOutcome::Failed;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "INSERT INTO seat_leases (account_id, instance, expires_at) VALUES (?, ?, ?)"
        " ON CONFLICT (account_id) DO UPDATE SET instance = excluded.instance, expires_at = excluded.expires_at"
        " WHERE seat_leases.instance = excluded.instance OR seat_leases.expires_at < ?"));
    q.addBindValue(static_cast<qlonglong>(accountId));
    q.addBindValue(Text(instance));
    q.addBindValue(static_cast<qlonglong>(nowSeconds + ttlSeconds));
    q.addBindValue(static_cast<qlonglong>(nowSeconds));
    if (!q.exec()) {
        lastError_ = q.lastError().text().toStdString();
        return LeaseOutcome::Failed;
    }
    return q.numRowsAffected() > 0 ? LeaseOutcome::Taken : LeaseOutcome::HeldElsewhere;
}

// Moves the listed accounts' leases of this instance to expire at now + ttl, then deletes the
// instance's leases of every other account. free runs only if keep succeeded.
bool AccountStore::KeepLeases(const std::string& instance, const std::vector<std::int64_t>& accountIds,
                              std::int64_t nowSeconds, std::int64_t ttlSeconds) {
    if (!open_) return false;
    // Numbers only: the list is written into the statement.
    QString list;
    for (std::int64_t id : accountIds) list += (list.isEmpty() ? "" : ",") + QString::number(id);
    // IN (NULL) matches no row, so with an empty list the UPDATE changes nothing.
    if (list.isEmpty()) list = QStringLiteral("NULL");
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral("UPDATE seat_leases SET expires_at = ? WHERE instance = ? AND account_id IN (%1)").arg(list));
    keep.addBindValue(static_cast<qlonglong>(nowSeconds + ttlSeconds));
    keep.addBindValue(Text(instance));
    QSqlQuery free(db);
    // (x NOT IN (NULL) holds for no row: with nobody left, every lease of the instance goes.)
    free.prepare(accountIds.empty()
                     ? QStringLiteral("DELETE FROM seat_leases WHERE instance = ?")
                     : QStringLiteral("DELETE FROM seat_leases WHERE instance = ? AND account_id NOT IN (%1)").arg(list));
    free.addBindValue(Text(instance));
    if (!keep.exec() || !free.exec()) {
        // If keep succeeded, its error is not valid, so free's error is reported.
        lastError_ = (keep.lastError().isValid() ? keep.lastError() : free.lastError()).text().toStdString();
        return false;
    }
    return true;
}

// Rows that DecodeTableRecord rejects are skipped. A failed query and a closed store both give an
// empty list.
std::vector<TableRecord> AccountStore::LoadTables(const std::string& instance) {
    std::vector<TableRecord> out;
    if (!open_) return out;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT state FROM live_tables WHERE instance = ? ORDER BY table_id"));
    q.addBindValue(Text(instance));
    if (!q.exec()) return out;
    while (q.next())
        if (auto r = DecodeTableRecord(q.value(0).toString().toStdString())) out.push_back(std::move(*r));
    return out;
}

}  // namespace zindle::server
