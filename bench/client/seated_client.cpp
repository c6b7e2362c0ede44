#include "seated_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>

#include "protocol/server_messages.h"

namespace zindle::bench {

namespace {

constexpr const char* kLobbyTitle = "zindle bench lobby";
constexpr std::uint8_t kOwnSeat = 1;

protocol::PlayerInfoFields Player(int seat) {
    static const char* const kNames[] = {"player1", "bot2", "bot3"};
    protocol::PlayerInfoFields f;
    f.nick = seat == 0 ? "玩家一" : (seat == 1 ? "明月" : "青松");
    f.face = seat == 2 ? "w3" : "m" + std::to_string(seat + 1);
    f.sex = seat == 2 ? 0 : 1;
    f.area = "杭州";
    f.coins = 5000;
    f.points = 120;
    f.levelText = "新手";
    f.name = kNames[seat];
    f.seatBit = static_cast<std::uint8_t>(1 << seat);
    f.id = static_cast<std::uint64_t>(100 + seat);
    return f;
}

}  // namespace

SeatedClient::SeatedClient() : lobby_(std::make_unique<e2e::FakeLobby>(kLobbyTitle)) {
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (server_.listen(QHostAddress::LocalHost, candidate)) port_ = candidate;
    }
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { OnConnection(); });
}

SeatedClient::~SeatedClient() { client_.reset(); }

void SeatedClient::OnConnection() {
    conn_ = server_.nextPendingConnection();
    QObject::connect(conn_, &QTcpSocket::readyRead, [this] {
        received_ += conn_->readAll();
        if (seated_ || received_.size() < static_cast<qsizetype>(protocol::kPacketSize)) return;
        // The login: accept it and fill the table.
        auto send = [this](const protocol::Packet& p) {
            conn_->write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
        };
        send(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
        for (int s = 0; s < 3; ++s) send(protocol::BuildPlayerInfo(Player(s), kOwnSeat));
        conn_->flush();
        seated_ = true;
    });
}

void SeatedClient::Launch(const std::string& paintMark) {
    if (paintMark.empty()) {
        ::unsetenv("ZINDLE_PAINT_MARK");
    } else {
        ::setenv("ZINDLE_PAINT_MARK", paintMark.c_str(), 1);
    }
    const std::string line = "player1$secret$127.0.0.1$" + std::to_string(port_) + "$杭州$0$$0$$$1$" + kLobbyTitle +
                             "$zindle$$$";
    e2e::ClientOptions options;
    options.runtimeDir = runtime_.Path();
    client_ = std::make_unique<e2e::ClientProcess>(line, "", options);
}

bool SeatedClient::WaitSeated(int timeoutMs) { return e2e::WaitFor([this] { return seated_; }, timeoutMs); }

qint64 SeatedClient::Pid() const { return client_ ? client_->Proc().processId() : 0; }

bool SeatedClient::Running() const { return client_ && client_->Proc().state() == QProcess::Running; }

std::string SeatedClient::Stderr() { return client_ ? client_->Stderr() : std::string(); }

QString Sibling(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

std::uint64_t WaitPaintMark(const QString& path, int timeoutMs) {
    std::uint64_t mark = 0;
    e2e::WaitFor(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return false;
            mark = file.readAll().trimmed().toULongLong();
            return mark != 0;
        },
        timeoutMs);
    return mark;
}

}  // namespace zindle::bench
