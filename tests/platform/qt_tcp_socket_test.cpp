#include "platform/qt/qt_tcp_socket.h"
#include "platform/qt/qt_waits.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace zindle::platform::qt {
namespace {

constexpr int kWaitMs = 5000;

class QtTcpSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        socket_.SetRemote("127.0.0.1", server_.serverPort());
        socket_.onReadable = [this] {
            ReadAll();
            log_.push_back("data");
        };
        socket_.onClose = [this] { log_.push_back("close"); };
    }

    // Connects the socket under test and returns the server's end of it.
    QTcpSocket* ConnectAndAccept() {
        socket_.Connect();
        EXPECT_TRUE(waits_.WaitUntil([&] { return socket_.State() == TcpSocket::kConnected; }, kWaitMs));
        EXPECT_TRUE(waits_.WaitUntil([&] { return server_.hasPendingConnections(); }, kWaitMs));
        QTcpSocket* peer = server_.nextPendingConnection();
        EXPECT_NE(peer, nullptr);
        return peer;
    }

    bool Send(const std::vector<std::uint8_t>& bytes) { return socket_.Send(bytes); }

    // Reads what the socket holds, at most `limit` bytes; returns how many.
    std::size_t ReadAll(std::size_t limit = SIZE_MAX) {
        std::size_t total = 0;
        std::vector<std::uint8_t> chunk(4096);
        while (total < limit) {
            const std::size_t n = socket_.Read(std::span(chunk.data(), std::min(chunk.size(), limit - total)));
            if (n == 0) break;
            received_.append(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(n));
            total += n;
        }
        return total;
    }

    int Closes() const { return static_cast<int>(std::count(log_.begin(), log_.end(), "close")); }

    QtWaits waits_;
    QTcpServer server_;
    QtTcpSocket socket_;
    QByteArray received_;
    std::vector<std::string> log_;
};

TEST_F(QtTcpSocketTest, CarriesBytesBothWays) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);

    const std::vector<std::uint8_t> out = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0D, 0x0A};
    EXPECT_TRUE(Send(out));
    ASSERT_TRUE(waits_.WaitUntil([&] { return peer->bytesAvailable() >= 7; }, kWaitMs));
    EXPECT_EQ(peer->readAll(), QByteArray("\x00\x01\x7F\x80\xFF\r\n", 7));

    const QByteArray in("\x00zindle\xFF", 8);
    peer->write(in);
    ASSERT_TRUE(waits_.WaitUntil([&] { return received_.size() >= in.size(); }, kWaitMs));
    EXPECT_EQ(received_, in);
    EXPECT_EQ(Closes(), 0);
}

TEST_F(QtTcpSocketTest, PeerCloseDeliversTheLastBytesThenReportsOnce) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);
    peer->write("last words");
    peer->disconnectFromHost();

    ASSERT_TRUE(waits_.WaitUntil([&] { return Closes() > 0; }, kWaitMs));
    waits_.ProcessEventsFor(50);
    EXPECT_EQ(received_, QByteArray("last words"));
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "close");
    EXPECT_EQ(Closes(), 1);
    EXPECT_NE(socket_.State(), TcpSocket::kConnected);
    EXPECT_FALSE(Send({1}));
}

TEST_F(QtTcpSocketTest, OwnCloseEndsTheConnectionSilently) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(Send({'b', 'y', 'e'}));
    socket_.Close();

    // Bytes sent just before Close still reach the peer, which then sees the end.
    ASSERT_TRUE(waits_.WaitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_EQ(peer->readAll(), QByteArray("bye"));
    waits_.ProcessEventsFor(30);
    EXPECT_EQ(Closes(), 0);
    EXPECT_EQ(socket_.State(), TcpSocket::kClosed);
    EXPECT_FALSE(Send({1}));
}

TEST_F(QtTcpSocketTest, ConnectWhileConnectedReplacesTheConnection) {
    QTcpSocket* first = ConnectAndAccept();
    ASSERT_NE(first, nullptr);
    QTcpSocket* second = ConnectAndAccept();
    ASSERT_NE(second, nullptr);

    EXPECT_TRUE(waits_.WaitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_TRUE(Send({'x'}));
    ASSERT_TRUE(waits_.WaitUntil([&] { return second->bytesAvailable() >= 1; }, kWaitMs));
    EXPECT_EQ(second->readAll(), QByteArray("x"));
    EXPECT_EQ(Closes(), 0);
}

TEST_F(QtTcpSocketTest, RefusedConnectionIsAnErrorUntilClosedOrRetried) {
    const quint16 port = server_.serverPort();
    server_.close();
    socket_.Connect();
    ASSERT_TRUE(waits_.WaitUntil([&] { return socket_.State() == TcpSocket::kError; }, kWaitMs));
    EXPECT_EQ(Closes(), 0);
    socket_.Close();
    EXPECT_EQ(socket_.State(), TcpSocket::kClosed);

    socket_.Connect();
    ASSERT_TRUE(waits_.WaitUntil([&] { return socket_.State() == TcpSocket::kError; }, kWaitMs));
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, port));
    socket_.Connect();
    EXPECT_NE(socket_.State(), TcpSocket::kError);
    EXPECT_TRUE(waits_.WaitUntil([&] { return socket_.State() == TcpSocket::kConnected; }, kWaitMs));
}

TEST_F(QtTcpSocketTest, UnusableRemoteIsAnErrorWithoutTryingTheNetwork) {
    struct Case {
        std::string host;
        int port;
    };
    for (const Case& c : {Case{"", 80}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", -1}, Case{"127.0.0.1", 65536}}) {
        socket_.SetRemote(c.host, c.port);
        socket_.Connect();
        EXPECT_EQ(socket_.State(), TcpSocket::kError) << "'" << c.host << "':" << c.port;
        EXPECT_FALSE(Send({1}));
    }
}

// The game may open a modal box from onReadable; bytes arriving while it is open are
// reported when it returns, not in a nested call.
TEST_F(QtTcpSocketTest, BytesArrivingDuringANestedLoopAreReportedAfterIt) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);
    int depth = 0;
    int deepest = 0;
    bool nested = false;
    socket_.onReadable = [&] {
        deepest = std::max(deepest, ++depth);
        ReadAll();
        if (!nested) {
            nested = true;
            peer->write("second");
            peer->flush();
            waits_.ProcessEventsFor(150);
        }
        --depth;
    };
    peer->write("first|");
    EXPECT_TRUE(waits_.WaitUntil([&] { return received_.size() >= 12; }, 2000));
    EXPECT_EQ(received_, QByteArray("first|second"));
    EXPECT_EQ(deepest, 1);
}

// A reader that takes only what it has room for: the rest waits in the socket (and the
// network), nothing is lost or reordered, and it comes as the reader asks for it.
TEST_F(QtTcpSocketTest, BytesNotReadWaitInTheSocketUntilTheyAreRead) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);
    int readable = 0;
    socket_.onReadable = [&] { ++readable; };  // reads nothing
    QByteArray sent;
    for (int i = 0; i < 1 << 20; ++i) sent.append(static_cast<char>((i * 7 + i / 251) & 0xFF));
    peer->write(sent);
    ASSERT_TRUE(waits_.WaitUntil([&] { return readable > 0; }, kWaitMs));
    waits_.ProcessEventsFor(200);
    EXPECT_LE(socket_.Available(), static_cast<std::size_t>(QtTcpSocket::kReadBufferBytes))
        << "the client does not take in more than it keeps for the game";

    // The game reads a little at a time, as its ring drains.
    for (int round = 0; round < 100000 && received_.size() < sent.size(); ++round) {
        if (ReadAll(34816) == 0) waits_.ProcessEventsFor(5);
    }
    EXPECT_EQ(received_.size(), sent.size());
    EXPECT_TRUE(received_ == sent);
}

// The peer ends the connection while the game still has bytes of it to read: they stay
// readable, after the end is reported, until the game closes the socket.
TEST_F(QtTcpSocketTest, WhatThePeerSentBeforeItsEndStaysReadable) {
    QTcpSocket* peer = ConnectAndAccept();
    ASSERT_NE(peer, nullptr);
    socket_.onReadable = [&] { log_.push_back("data"); };
    peer->write("last words");
    peer->disconnectFromHost();
    ASSERT_TRUE(waits_.WaitUntil([&] { return Closes() > 0; }, kWaitMs));
    EXPECT_EQ(socket_.Available(), 10u);
    EXPECT_EQ(ReadAll(4), 4u);
    EXPECT_EQ(ReadAll(), 6u);
    EXPECT_EQ(received_, QByteArray("last words"));

    // A closed socket drops what it had not given out.
    QTcpSocket* again = ConnectAndAccept();
    ASSERT_NE(again, nullptr);
    again->write("dropped");
    again->disconnectFromHost();
    ASSERT_TRUE(waits_.WaitUntil([&] { return Closes() > 1; }, kWaitMs));
    socket_.Close();
    EXPECT_EQ(socket_.Available(), 0u);
}

}  // namespace
}  // namespace zindle::platform::qt
