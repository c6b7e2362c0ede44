/*
 * Runs the server binary as a child process and plays clients over raw loopback sockets. Server
 * picks a free port, starts the binary with open registration, two fast bots and a journal in its
 * own temporary folder, and collects the merged output so tests can wait for log lines. Player
 * connects on construction; its readyRead handler cuts the stream into fixed-size packets and
 * updates the public fields a test polls with WaitUntil. At its turn a Player passes, or names a
 * pseudo-random tile, at once or after a delay.
 */
#include "server_processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <cstring>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"

namespace zindle::server::testing {

namespace pr = zindle::protocol;

int FreeLoopbackPort() {
    QTcpServer s;
    // Port 0 makes the system choose; the port is released when s is destroyed on return, so the
    // child can bind it.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

Server::Server(const std::string& db, const QString& instance, const QStringList& extra) {
    port = FreeLoopbackPort();
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&proc_, &QProcess::readyRead, [this] { log_ += proc_.readAll(); });
    proc_.start(ZINDLE_SERVER_BINARY, QStringList{"--port", QString::number(port), "--host", "127.0.0.1", "--db",
                                                  QString::fromStdString(db), "--open", "--bots", "2", "--bot-delay", "0",
                                                  "--bot-think", "100", "--hash-iterations", "1000", "--turn-seconds",
                                                  "5", "--instance", instance,
                                                  // A journal of its own: the default one lies in the working
                                                  // folder, which servers of other tests share.
                                                  "--journal", journal_.filePath("settling")} +
                                          extra);
}

Server::~Server() {
    proc_.terminate();
    // Gives the child five seconds to stop after terminate before killing it.
    if (!proc_.waitForFinished(5000)) proc_.kill();
}

bool Server::Listening() {
    return WaitUntil([&] { return log_.contains("listening on port"); }, 15000);
}

Player::Player(int port, const std::string& name) : name_(name) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { Read(); });
    socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
}

bool Player::LogIn() {
    // The login goes out only once the socket is connected, always with the credential "pw";
    // success means a PlayerInfo set ownCoins within ten seconds.
    if (!WaitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000)) return false;
    Write(*pr::BuildLogin(name_, "pw"));
    return WaitUntil([&] { return ownCoins.has_value(); }, 10000);
}

std::optional<int> Player::LoginOutcome(int ms) {
    if (!WaitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000)) return std::nullopt;
    Write(*pr::BuildLogin(name_, "pw"));
    // The outcome may still be empty if no reply came within ms.
    WaitUntil([&] { return loginOutcome.has_value(); }, ms);
    return loginOutcome;
}

void Player::Ready() { Write(pr::BuildReadyOrLeave(seat_, true)); }
void Player::Leave() { Write(pr::BuildReadyOrLeave(seat_, false)); }

void Player::Read() {
    buffer_ += socket_.readAll();
    while (buffer_.size() >= static_cast<qsizetype>(pr::kPacketSize)) {
        pr::Packet p;
        // Leftover bytes of a partial packet stay in buffer_ until the next read completes them.
        std::memcpy(p.data(), buffer_.constData(), pr::kPacketSize);
        buffer_.remove(0, pr::kPacketSize);
        On(p);
    }
}

void Player::On(const pr::Packet& p) {
    switch (p[pr::kCommandOffset]) {
        case pr::cmd::LoginReply: loginOutcome = p[pr::login_reply::kOutcome]; break;
        case pr::cmd::PlayerInfo:
            // seat_ stays 0 until the first PlayerInfo, which sets both the seat bit and the
            // coins; later PlayerInfo packets change neither.
            if (seat_ == 0) {
                seat_ = p[pr::player_info::kReceiverSeat] & 0x0F;
                ownCoins = pr::Le64(p, pr::player_info::kCoins);
            }
            break;
        case pr::cmd::CallResult: {
            if ((p[pr::call_result::kNextSeat] & 0x0F) != seat_) break;
            // Unsigned arithmetic wraps modulo 2^32; from the start value 7 the state becomes
            // 3429651764, whose bits from 16 up give 52332, and 52332 % 27 is 6, so the first tile
            // named is kind 6.
            pick_ = pick_ * 1103515245u + 12345u;
            const std::uint8_t code = pr::EncodeTile(static_cast<int>((pick_ >> 16) % 27));
            const pr::Packet call = callTiles ? pr::BuildPlayerCall(seat_, pr::kCallTile, 1, std::span(&code, 1))
                                              : pr::BuildPlayerCall(seat_, pr::kCallPass, 1, {});
            if (replyDelayMs <= 0) {
                Write(call);
            } else {
                // The socket is the timer's context, so a reply is dropped if the Player is
                // destroyed before the delay ends.
                QTimer::singleShot(replyDelayMs, &socket_, [this, call] { Write(call); });
            }
            break;
        }
        case pr::cmd::HandOver:
            for (std::size_t i = 0; i < 3; ++i) {
                // Only the row whose seat bit matches counts; if none does, handsOver and finals
                // are left unchanged.
                if ((p[pr::hand_over::kRowSeat + i] & 0x0F) != seat_) continue;
                const auto magnitude = static_cast<std::int64_t>(pr::Le64(p, pr::hand_over::kRowFinal + 8 * i));
                // The score travels as a magnitude plus a separate not-negative flag.
                const std::int64_t final = p[pr::hand_over::kRowNotNegative + i] ? magnitude : -magnitude;
                if (!handFinal) handFinal = final;
                finals += final;
                ++handsOver;
                break;
            }
            // Ready is declared again whether or not an own row was found.
            if (readyAfterEachHand) {
                if (replyDelayMs <= 0) Ready();
                else QTimer::singleShot(replyDelayMs, &socket_, [this] { Ready(); });
            }
            break;
        case pr::cmd::ForcedLeave: forcedLeave = pr::GbkText(p, pr::forced_leave::kText, pr::forced_leave::kTextLength); break;
        default: break;
    }
}

void Player::Write(const pr::Packet& p) {
    socket_.write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
    // Flushing pushes the bytes now instead of waiting for the event loop.
    socket_.flush();
}

}  // namespace zindle::server::testing
