// zindle-lobby: a stand-in for the game lobby. It opens the lobby channel under a window
// title, launches the client with a command line, prints every message the client posts
// and sends the client the numbers typed on standard input (22 connect again, 771 state
// or leave, 1024 leave, 1125 state).
//
// Usage: zindle-lobby --title TITLE -- CLIENT LINE

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/lobby_channel_path.h"

namespace {

const std::map<std::uint32_t, const char*> kClientMessages = {
    {22, "login try / login failed"}, {771, "logged in"},        {1024, "no hand / left the table"},
    {1125, "hand in progress"},       {1126, "login under way"}, {1127, "hand started"},
    {61728, "restore the lobby"},     {61472, "minimise the lobby"},
};

void Usage() { std::fprintf(stderr, "usage: zindle-lobby --title TITLE -- CLIENT LINE\n"); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string title;
    std::vector<QString> client;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (a == "--") {
            for (++i; i < argc; ++i) client.push_back(QString::fromLocal8Bit(argv[i]));
        } else {
            Usage();
            return 2;
        }
    }
    if (title.empty() || client.empty()) {
        Usage();
        return 2;
    }

    std::string dir;
    if (!zindle::platform::qt::EnsurePrivateRuntimeDir(&dir)) {
        std::fprintf(stderr, "zindle-lobby: %s is not a private folder of this user\n", dir.c_str());
        return 1;
    }
    const QString path = QString::fromStdString(zindle::platform::qt::LobbySocketPath(title));
    QLocalServer::removeServer(path);
    QLocalServer server;
    if (!server.listen(path)) {
        std::fprintf(stderr, "zindle-lobby: cannot listen on %s\n", path.toLocal8Bit().constData());
        return 1;
    }
    std::printf("lobby \"%s\" listening on %s\n", title.c_str(), path.toLocal8Bit().constData());
    std::fflush(stdout);

    std::vector<QLocalSocket*> peers;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = server.nextPendingConnection()) {
            peers.push_back(s);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QLocalSocket::readyRead, [s, buffer] {
                *buffer += s->readAll();
                while (buffer->size() >= 4) {
                    const auto* b = reinterpret_cast<const unsigned char*>(buffer->constData());
                    const std::uint32_t m = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
                    buffer->remove(0, 4);
                    const auto it = kClientMessages.find(m);
                    std::printf("client -> lobby: %u (%s)\n", m, it == kClientMessages.end() ? "?" : it->second);
                    std::fflush(stdout);
                }
            });
            QObject::connect(s, &QLocalSocket::disconnected, [&peers, s] {
                std::erase(peers, s);
                s->deleteLater();
            });
        }
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            return;
        }
        try {
            const auto m = static_cast<std::uint32_t>(std::stoul(line));
            const char bytes[4] = {static_cast<char>(m), static_cast<char>(m >> 8), static_cast<char>(m >> 16),
                                   static_cast<char>(m >> 24)};
            for (auto* p : peers) {
                p->write(bytes, 4);
                p->flush();
            }
            std::printf("lobby -> client: %u\n", m);
        } catch (const std::exception&) {
            std::printf("type a message number: 22, 771, 1024 or 1125\n");
        }
        std::fflush(stdout);
    });

    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&proc, &QProcess::finished, [&](int code, QProcess::ExitStatus) {
        std::printf("client exited with %d\n", code);
        QCoreApplication::exit(code);
    });
    QStringList args;
    for (std::size_t i = 1; i < client.size(); ++i) args << client[i];
    proc.start(client[0], args);
    if (!proc.waitForStarted(5000)) {
        std::fprintf(stderr, "zindle-lobby: cannot start %s\n", client[0].toLocal8Bit().constData());
        return 1;
    }
    return QCoreApplication::exec();
}
