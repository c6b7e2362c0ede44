/*
 * Turns a TableRecord into compact JSON and back, so a table can be stored while it lives. The
 * encoder writes a version tag, the hand state (arrays go as integer lists), the calls, and three
 * seats, adding the account fields only for a bot seat. The decoder refuses text that is not a
 * JSON object, carries another version, has an array of the wrong length or a seat count other
 * than three, or holds an unplayable hand. Missing scalar fields fall back to defaults: -1 for
 * winner and turn, 1 for a bot's level, and zero, false or empty for the rest.
 */
#include "server/table_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zindle::server {

namespace {
// The decoder takes up only records with exactly this "v"; a missing or different value yields
// nothing.
constexpr int kVersion = 1;

// The explicit size makes the conversion read every byte as UTF-8 and not stop at a zero byte.
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Each element goes as a 64-bit integer, bools included, so true is written as 1.
template <std::size_t N, typename T>
QJsonArray Array(const std::array<T, N>& a) {
    QJsonArray out;
    for (const T& v : a) out.append(static_cast<qint64>(v));
    return out;
}

// The length must equal N exactly. A non-numeric element reads as 0 and is cast back to T, so for
// bool arrays any nonzero number becomes true.
template <std::size_t N, typename T>
bool Read(const QJsonValue& v, std::array<T, N>& out) {
    const QJsonArray a = v.toArray();
    if (a.size() != static_cast<qsizetype>(N)) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<T>(a[static_cast<qsizetype>(i)].toInteger());
    return true;
}
}  // namespace

std::string EncodeTableRecord(const TableRecord& r) {
    QJsonObject o;
    o["v"] = kVersion;
    o["id"] = r.id;
    o["hands"] = r.handsPlayed;
    o["inHand"] = r.inHand;
    o["thread"] = static_cast<qint64>(r.threadIndex);
    o["uid"] = Text(r.handUid);
    o["tiles"] = Array(r.tiles);
    o["called"] = Array(r.called);
    o["score"] = Array(r.score);
    o["streak"] = Array(r.streak);
    o["wrong"] = Array(r.wrong);
    o["winner"] = r.winner;
    o["turn"] = r.turn;
    o["misses"] = r.misses;
    o["turns"] = r.turns;
    QJsonArray calls;
    for (const RecordedCall& c : r.calls) {
        QJsonArray kinds;
        for (int k : c.kinds) kinds.append(k);
        calls.append(QJsonObject{{"seat", c.seat}, {"kind", c.kind}, {"kinds", kinds}});
    }
    o["calls"] = calls;
    QJsonArray seats;
    for (const SeatRecord& s : r.seats) {
        // The kind is stored as its enum number 0..2, the range that DecodeTableRecord checks.
        QJsonObject seat{{"kind", static_cast<int>(s.kind)}, {"name", Text(s.name)}, {"ready", s.ready}};
        if (s.kind == SeatRecord::Kind::Bot) {
            seat["id"] = static_cast<qint64>(s.bot.id);
            seat["nick"] = Text(s.bot.nick);
            seat["face"] = Text(s.bot.face);
            seat["sex"] = s.bot.sex;
            seat["area"] = Text(s.bot.area);
            seat["club"] = Text(s.bot.club);
            seat["coins"] = static_cast<qint64>(s.bot.coins);
            seat["points"] = static_cast<qint64>(s.bot.points);
            seat["level"] = s.bot.level;
        }
        seats.append(seat);
    }
    o["seats"] = seats;
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<TableRecord> DecodeTableRecord(const std::string& text) {
    // Malformed text gives a null document, which the isObject test below rejects.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (o["v"].toInt() != kVersion) return std::nullopt;
    TableRecord r;
    r.id = o["id"].toInt();
    r.handsPlayed = o["hands"].toInt();
    r.inHand = o["inHand"].toBool();
    r.threadIndex = static_cast<std::uint32_t>(o["thread"].toInteger());
    r.handUid = o["uid"].toString().toStdString();
    // Evaluation stops at the first array whose length does not match its std::array.
    if (!Read(o["tiles"], r.tiles) || !Read(o["called"], r.called) || !Read(o["score"], r.score) ||
        !Read(o["streak"], r.streak) || !Read(o["wrong"], r.wrong))
        return std::nullopt;
    r.winner = o["winner"].toInt(-1);
    r.turn = o["turn"].toInt(-1);
    r.misses = o["misses"].toInt();
    r.turns = o["turns"].toInt();
    // An entry that is not an object still adds a call, with seat 0, kind 0 and no kinds.
    for (const QJsonValue v : o["calls"].toArray()) {
        const QJsonObject c = v.toObject();
        RecordedCall call;
        call.seat = c["seat"].toInt();
        call.kind = c["kind"].toInt();
        for (const QJsonValue k : c["kinds"].toArray()) call.kinds.push_back(k.toInt());
        r.calls.push_back(std::move(call));
    }
    const QJsonArray seats = o["seats"].toArray();
    if (seats.size() != 3) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject s = seats[i].toObject();
        SeatRecord& seat = r.seats[static_cast<std::size_t>(i)];
        const int kind = s["kind"].toInt();
        if (kind < 0 || kind > 2) return std::nullopt;
        seat.kind = static_cast<SeatRecord::Kind>(kind);
        seat.name = s["name"].toString().toStdString();
        seat.ready = s["ready"].toBool();
        if (seat.kind == SeatRecord::Kind::Bot) {
            seat.bot.id = s["id"].toInteger();
            // The bot's name is not written separately; it is restored from the seat name.
            seat.bot.name = seat.name;
            seat.bot.nick = s["nick"].toString().toStdString();
            seat.bot.face = s["face"].toString().toStdString();
            seat.bot.sex = s["sex"].toInt();
            seat.bot.area = s["area"].toString().toStdString();
            seat.bot.club = s["club"].toString().toStdString();
            seat.bot.coins = s["coins"].toInteger();
            seat.bot.points = s["points"].toInteger();
            seat.bot.level = s["level"].toInt(1);
        }
    }
    // A hand that cannot be played on is not taken up.
    for (int t : r.tiles)
        if (t < 0 || t >= kKinds) return std::nullopt;
    // While a hand is in play, the turn must name a seat 0..2. The winner is not checked here.
    if (r.inHand && (r.turn < 0 || r.turn > 2)) return std::nullopt;
    return r;
}

}  // namespace zindle::server
