#include "server/account_store.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace zindle::server {

namespace {
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string Utf8(const QVariant& v) { return v.toString().toStdString(); }

std::string RandomSalt() {
    std::string salt(kSaltBytes, '\0');
    for (auto& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return salt;
}

constexpr const char* kColumns =
    "id, name, nick, face, sex, area, club, coins, points, level, wins, losses, logins, drops";

Account FromRow(const QSqlQuery& q) {
    Account a;
    a.id = q.value(0).toLongLong();
    a.name = Utf8(q.value(1));
    a.nick = Utf8(q.value(2));
    a.face = Utf8(q.value(3));
    a.sex = q.value(4).toInt();
    a.area = Utf8(q.value(5));
    a.club = Utf8(q.value(6));
    a.coins = q.value(7).toLongLong();
    a.points = q.value(8).toLongLong();
    a.level = q.value(9).toInt();
    a.wins = q.value(10).toLongLong();
    a.losses = q.value(11).toLongLong();
    a.logins = q.value(12).toLongLong();
    a.drops = q.value(13).toLongLong();
    return a;
}
}  // namespace

std::string DeriveCredentialDigest(const std::string& credential, const std::string& salt, int iterations) {
    return Std(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Bytes(credential), Bytes(salt),
                                                  iterations, kDigestBytes));
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

AccountStore::AccountStore(QString path, int iterations) : path_(std::move(path)), iterations_(iterations) {
    static std::atomic<int> counter{0};
    connection_ = QStringLiteral("zindle-accounts-%1").arg(counter++);
}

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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    if (!db.open()) {
        if (error) *error = db.lastError().text().toStdString();
        return false;
    }
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " name TEXT NOT NULL UNIQUE,"
        " salt BLOB NOT NULL, iterations INTEGER NOT NULL, digest BLOB NOT NULL,"
        " nick TEXT NOT NULL, face TEXT NOT NULL, sex INTEGER NOT NULL,"
        " area TEXT NOT NULL, club TEXT NOT NULL,"
        " coins INTEGER NOT NULL, points INTEGER NOT NULL, level INTEGER NOT NULL,"
        " wins INTEGER NOT NULL, losses INTEGER NOT NULL,"
        " logins INTEGER NOT NULL, drops INTEGER NOT NULL)"));
    if (!ok) {
        if (error) *error = q.lastError().text().toStdString();
        return false;
    }
    open_ = true;
    return true;
}

AccountStore::Auth AccountStore::Authenticate(const std::string& name, const std::string& credential) {
    Auth out;
    if (!open_) return out;
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral("SELECT salt, iterations, digest, %1 FROM accounts WHERE name = ?").arg(kColumns));
    q.addBindValue(Text(name));
    if (!q.exec()) return out;
    if (!q.next()) {
        out.result = AuthResult::UnknownAccount;
        return out;
    }
    const std::string salt = Std(q.value(0).toByteArray());
    const int iterations = q.value(1).toInt();
    const std::string digest = Std(q.value(2).toByteArray());
    const std::string given = DeriveCredentialDigest(credential, salt, iterations);
    if (!ConstantTimeEqual(given, digest)) {
        out.result = AuthResult::WrongCredential;
        return out;
    }
    // FromRow expects the account columns from index 0.
    QSqlQuery row(QSqlDatabase::database(connection_));
    row.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE name = ?").arg(kColumns));
    row.addBindValue(Text(name));
    if (!row.exec() || !row.next()) return out;
    out.account = FromRow(row);
    out.result = AuthResult::Accepted;
    return out;
}

std::optional<Account> AccountStore::Create(const Account& f, const std::string& credential) {
    if (!open_) return std::nullopt;
    const std::string salt = RandomSalt();
    QSqlQuery q(QSqlDatabase::database(connection_));
    q.prepare(QStringLiteral(
        "INSERT INTO accounts (name, salt, iterations, digest, nick, face, sex, area, club,"
        " coins, points, level, wins, losses, logins, drops)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(Text(f.name));
    q.addBindValue(Bytes(salt));
    q.addBindValue(iterations_);
    q.addBindValue(Bytes(DeriveCredentialDigest(credential, salt, iterations_)));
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
    if (!q.exec()) return std::nullopt;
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

}  // namespace zindle::server
