/*
 * Runs a copy of the client against a fake game server on localhost for the benchmarks. The
 * constructor listens on a random port and, with the web module, serves the panel pages over HTTP.
 * Launch prepares the runtime folder (binary copy, shared sounds, module and ini) and starts the
 * client with a login line naming that port. OnConnection answers the first whole packet with a
 * login reply and three player records, setting seated_. WaitSeated, WaitPanelsShown and
 * WaitPaintMark poll for those states.
 */
#include "seated_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "protocol/server_messages.h"
#include "server/http_responder.h"
#include "server/logger.h"
#include "server/panel_pages.h"

namespace zindle::bench {

namespace {

constexpr const char* kLobbyTitle = "zindle bench lobby";
constexpr std::uint8_t kOwnSeat = 1;

// Fixed profile per seat; seat must be 0, 1 or 2 because kNames has three entries. Seat 2 gets
// face "w3", seatBit 4 and id 102.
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

SeatedClient::SeatedClient(SeatOptions options)
    : options_(options), lobby_(std::make_unique<e2e::FakeLobby>(kLobbyTitle)) {
    // Up to 200 random tries in 20000–31999; if all fail, port_ stays 0 and the login line names
    // port 0.
    for (int attempt = 0; attempt < 200 && port_ == 0; ++attempt) {
        const auto candidate = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        if (server_.listen(QHostAddress::LocalHost, candidate)) port_ = candidate;
    }
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { OnConnection(); });
    if (options_.webModule) {
        // The operator's pages, served from this process as the reference server serves them.
        log_ = std::make_unique<server::Logger>(server::LogLevel::Error, &pagesLog_);
        // Port 0 lets the system choose; on failure site_ stays empty, so no welcome URL is sent
        // and the ini's site is empty.
        pages_ = std::make_unique<server::HttpResponder>(*log_, [] { return std::string(); });
        std::string error;
        if (pages_->Listen(0, &error)) site_ = "http://127.0.0.1:" + std::to_string(pages_->Port());
    }
}

// The client is destroyed in the body, before the servers and lobby held by the other members are
// torn down.
SeatedClient::~SeatedClient() { client_.reset(); }

void SeatedClient::OnConnection() {
    // Only the latest connection is kept; a second one replaces conn_.
    conn_ = server_.nextPendingConnection();
    QObject::connect(conn_, &QTcpSocket::readyRead, [this] {
        received_ += conn_->readAll();
        // Waits for a whole packet of kPacketSize bytes; after seating, further input only
        // accumulates in received_.
        if (seated_ || received_.size() < static_cast<qsizetype>(protocol::kPacketSize)) return;
        // The login: accept it and fill the table.
        auto send = [this](const protocol::Packet& p) {
            conn_->write(reinterpret_cast<const char*>(p.data()), static_cast<qint64>(p.size()));
        };
        // The notice page's URL on the local page server, or empty without it.
        const std::string welcome = site_.empty() ? std::string() : site_ + server::kNoticePath;
        send(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, welcome));
        for (int s = 0; s < 3; ++s) send(protocol::BuildPlayerInfo(Player(s), kOwnSeat));
        conn_->flush();
        seated_ = true;
    });
}

void SeatedClient::Launch(const std::string& paintMark) {
    // An empty mark removes the variable, so the client does not inherit one left by an earlier
    // launch.
    if (paintMark.empty()) {
        ::unsetenv("ZINDLE_PAINT_MARK");
    } else {
        ::setenv("ZINDLE_PAINT_MARK", paintMark.c_str(), 1);
    }
    // The '$'-separated login line, with the listening port and lobby title filled in.
    const std::string line = "player1$secret$127.0.0.1$" + std::to_string(port_) + "$杭州$0$$0$$$1$" + kLobbyTitle +
                             "$zindle$$$";
    e2e::ClientOptions options;
    options.runtimeDir = runtime_.Path();
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(runtime_.Path()) / "game";
    options.binary = e2e::CopyClientInto(folder.string());
    const fs::path stage = fs::path(ZINDLE_CLIENT_BINARY).parent_path();
    std::error_code error;
    if (options_.sound) {
        // The sounds lie in the folder shared with the lobby's other games, beside the program's.
        fs::copy(stage.parent_path() / "common", folder.parent_path() / "common", fs::copy_options::recursive, error);
    }
    if (options_.webModule) {
        fs::copy_file(stage / "zindle-webpanels.so", folder / "zindle-webpanels.so", error);
        QFile ini(QString::fromStdString((folder / "zindle.ini").string()));
        if (ini.open(QIODevice::WriteOnly)) ini.write(QByteArray("[web]\r\nsite=") + QByteArray::fromStdString(site_) + "\r\n");
        fs::create_directories(fs::path(runtime_.Path()) / "dump", error);
        // stateDump_ is set only with the web module; without it WaitPanelsShown returns false at
        // once.
        stateDump_ = (fs::path(runtime_.Path()) / "dump" / "state.json").string();
    }
    if (const char* wrapper = std::getenv("ZINDLE_BENCH_WRAPPER"); wrapper != nullptr && *wrapper != '\0') {
        // An instrument runs the client (callgrind, to count its instructions): a script
        // beside the folder execs it on the copy, whose folder stays the program's own.
        const fs::path script = fs::path(runtime_.Path()) / "wrapped-client";
        // The wrapper is written unquoted so it may carry its own arguments; the binary path is
        // single-quoted.
        std::ofstream(script) << "#!/bin/sh\nexec " << wrapper << " '" << options.binary << "' \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all, fs::perm_options::add, error);
        options.binary = script.string();
    }
    client_ = std::make_unique<e2e::ClientProcess>(line, stateDump_, options);
}

bool SeatedClient::WaitSeated(int timeoutMs) { return e2e::WaitFor([this] { return seated_; }, timeoutMs); }

bool SeatedClient::WaitPanelsShown(int timeoutMs) {
    if (client_ == nullptr || stateDump_.empty()) return false;
    QJsonObject web;
    e2e::WaitFor(
        [&] {
            // Re-reads the dump on each poll and stops when either panel failed or both page
            // counts are positive.
            web = QJsonDocument::fromJson(QByteArray::fromStdString(client_->Dump())).object()["web"].toObject();
            const QJsonArray loaded = web["pagesLoaded"].toArray();
            return web["panelFailed1"].toBool() || web["panelFailed2"].toBool() ||
                   (loaded.at(0).toInt() > 0 && loaded.at(1).toInt() > 0);
        },
        timeoutMs);
    // The dump has told what it had to: with its folder gone the client no longer writes
    // it (it would, each second, for the table's countdown), and the idle client is the
    // client players run.
    std::error_code error;
    // The dump folder is removed whatever the outcome.
    std::filesystem::remove_all(std::filesystem::path(stateDump_).parent_path(), error);
    const QJsonArray loaded = web["pagesLoaded"].toArray();
    // Judged on the last dump read, so a timeout without both pages loaded gives false.
    return !web["panelFailed1"].toBool() && !web["panelFailed2"].toBool() && loaded.at(0).toInt() > 0 &&
           loaded.at(1).toInt() > 0;
}

qint64 SeatedClient::Pid() const { return client_ ? client_->Proc().processId() : 0; }

bool SeatedClient::Running() const { return client_ && client_->Proc().state() == QProcess::Running; }

std::string SeatedClient::Stderr() { return client_ ? client_->Stderr() : std::string(); }

bool WebModuleBuilt() {
    return std::filesystem::exists(std::filesystem::path(ZINDLE_CLIENT_BINARY).parent_path() / "zindle-webpanels.so");
}

QString Sibling(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

// Returns the number written in the file, or 0 on timeout; callers treat 0 as failure.
std::uint64_t WaitPaintMark(const QString& path, int timeoutMs) {
    std::uint64_t mark = 0;
    e2e::WaitFor(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return false;
            // An unreadable or partly written number parses as 0, which keeps polling.
            mark = file.readAll().trimmed().toULongLong();
            return mark != 0;
        },
        timeoutMs);
    return mark;
}

}  // namespace zindle::bench
