// One address floods open registration (new names as fast as the server answers) while
// the owner of an account logs in from another: the server makes only the address's share
// of accounts and the honest login is answered within a second.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "server_processes.h"

namespace zindle::server::testing {
namespace {

namespace pr = zindle::protocol;

constexpr int kFloodConnections = 600;
constexpr int kFloodMs = 8000;

// Logins of new names over many connections: each answered one is followed by another.
class RegistrationFlood {
public:
    RegistrationFlood(int port, int connections) : port_(port) {
        for (int i = 0; i < connections; ++i) Open();
    }
    int answered = 0;

private:
    void Open() {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        QObject::connect(s, &QTcpSocket::connected, s, [this, s] {
            const pr::Packet login = *pr::BuildLogin("f" + std::to_string(next_++), "pw");
            s->write(reinterpret_cast<const char*>(login.data()), static_cast<qint64>(login.size()));
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            if (s->bytesAvailable() < static_cast<qint64>(pr::kPacketSize)) return;
            ++answered;
            s->abort();
            s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
            if (s->state() == QAbstractSocket::UnconnectedState)
                s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        });
        s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        sockets_.push_back(std::move(socket));
    }
    int port_;
    int next_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

// Milliseconds from an honest login sent from 127.0.0.2 to its reply; -1 when none came.
qint64 HonestLogin(int port) {
    QTcpSocket s;
    s.bind(QHostAddress("127.0.0.2"), 0);
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!WaitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 5000)) return -1;
    QElapsedTimer t;
    t.start();
    const pr::Packet login = *pr::BuildLogin("owner", "owner-pw");
    s.write(reinterpret_cast<const char*>(login.data()), static_cast<qint64>(login.size()));
    QByteArray got;
    QObject::connect(&s, &QTcpSocket::readyRead, [&] { got += s.readAll(); });
    if (!WaitUntil([&] { return got.size() >= static_cast<qsizetype>(pr::kPacketSize); }, 30000)) return -1;
    if (static_cast<std::uint8_t>(got[pr::login_reply::kOutcome]) != pr::login_reply::kAccepted) return -1;
    return t.elapsed();
}

TEST(RegistrationFlood, AnHonestLoginIsAnsweredWithinASecondAndTheFloodMakesFewAccounts) {
    QTemporaryDir dir;
    // The server's own number of hash rounds: each login costs what it costs in real life.
    Server server(dir.filePath("a.db").toStdString(), "flood", {"--bots", "0", "--hash-iterations", "100000"});
    ASSERT_TRUE(server.Listening()) << server.Log();
    ASSERT_GE(HonestLogin(server.port), 0) << "the owner's account\n" << server.Log();

    RegistrationFlood flood(server.port, kFloodConnections);
    WaitUntil([] { return false; }, 3000);
    const qint64 ms = HonestLogin(server.port);
    WaitUntil([] { return false; }, kFloodMs - 3000);
    const auto created = server.FullLog().count("info: account ");
    std::printf("honest login during the flood: %lld ms; the flood's logins answered: %d, accounts made: %lld\n",
                static_cast<long long>(ms), flood.answered, static_cast<long long>(created - 1));
    EXPECT_GE(ms, 0) << server.Log();
    EXPECT_LT(ms, 1000);
    EXPECT_LE(created - 1, 20) << "the address's share of accounts";
}

}  // namespace
}  // namespace zindle::server::testing
