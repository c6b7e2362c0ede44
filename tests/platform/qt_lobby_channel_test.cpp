/*
 * Runs QtLobbyChannel against FakeLobby, a QLocalServer listening at the path LobbySocketPath
 * gives for a title. The channel connects on Find or Post and writes each message as four
 * little-endian bytes. It reads the lobby's messages back four bytes at a time into onMessage and
 * reports through onClosed when the lobby closes its end. Every wait goes through QtWaits on the
 * Qt event loop with a 5 s bound. The cases cover a lobby that goes away or restarts, a change of
 * title, and a folder that is not private.
 */
#include "platform/qt/qt_lobby_channel.h"

#include "platform/qt/lobby_channel_path.h"
#include "platform/qt/qt_waits.h"
#include "runtime_dir_test.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zindle::platform::qt {
namespace {

// Upper bound for each wait; a wait returns as soon as its condition holds.
constexpr int kWaitMs = 5000;
const std::string kTitle = "Quillon\xE5\xB1\xB1\xE5\xBA\x84";
const std::string kOtherTitle = "Quillon lobby 2";

// A lobby: listens where the channel looks for the lobby titled `title`.
class FakeLobby {
public:
    explicit FakeLobby(const std::string& title) : path_(QString::fromStdString(LobbySocketPath(title))) {}

    // Listens only once the folder has been made or checked private, as the channel requires.
    bool Listen() { return EnsurePrivateRuntimeDir(nullptr) && ListenWherever(); }
    // Listens even when the folder is not a private one.
    bool ListenWherever() {
        // Removes a socket file left at this path by an earlier server, so listen does not fail on
        // it.
        QLocalServer::removeServer(path_);
        return server_.listen(path_);
    }
    // Aborts the accepted connection before closing the server, so the channel sees its peer go.
    void Stop() {
        if (client_ != nullptr) client_->abort();
        server_.close();
    }

    // The channel's connection, once it has come in.
    QLocalSocket* Client(QtWaits& waits) {
        // Waits once for the channel's connection and keeps it; later calls return the same
        // socket, or null if none came within kWaitMs.
        if (client_ == nullptr) {
            waits.WaitUntil([&] { return server_.hasPendingConnections(); }, kWaitMs);
            client_ = server_.nextPendingConnection();
        }
        return client_;
    }
    bool HasPendingConnection() const { return server_.hasPendingConnections(); }

private:
    QString path_;
    QLocalServer server_;
    QLocalSocket* client_ = nullptr;
};

class QtLobbyChannelTest : public testing::RuntimeDirTest {
protected:
    void SetUp() override {
        RuntimeDirTest::SetUp();
        // Every message the channel delivers is kept in arrival order.
        channel_.onMessage = [this](std::uint32_t m) { messages_.push_back(m); };
    }
    QtWaits waits_;
    QtLobbyChannel channel_;
    std::vector<std::uint32_t> messages_;
};

TEST_F(QtLobbyChannelTest, NoLobbyListeningMeansNotFound) {
    EXPECT_FALSE(channel_.Find(kTitle));
    // With no lobby listening, Post fails just as Find does.
    EXPECT_FALSE(channel_.Post(kTitle, LobbyChannel::kRestore));
    // Looking made the private folder, ready for a lobby.
    struct stat st {};
    ASSERT_EQ(stat(ZindleDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QtLobbyChannelTest, PostWritesFourLittleEndianBytesOnOneConnection) {
    FakeLobby lobby(kTitle);
    ASSERT_TRUE(lobby.Listen());
    EXPECT_TRUE(channel_.Find(kTitle));
    EXPECT_TRUE(channel_.Post(kTitle, LobbyChannel::kRestore));
    EXPECT_TRUE(channel_.Post(kTitle, LobbyChannel::kMinimise));
    // 0x01020304 must arrive as 04 03 02 01, least significant byte first.
    EXPECT_TRUE(channel_.Post(kTitle, 0x01020304u));

    QLocalSocket* client = lobby.Client(waits_);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(waits_.WaitUntil([&] { return client->bytesAvailable() >= 12; }, kWaitMs));
    EXPECT_EQ(client->readAll(), QByteArray("\x20\xF1\x00\x00"
                                            "\x20\xF0\x00\x00"
                                            "\x04\x03\x02\x01", 12));
    // After a short pause no second connection is waiting: all three posts used the connection
    // Find made.
    waits_.ProcessEventsFor(20);
    EXPECT_FALSE(lobby.HasPendingConnection());
}

TEST_F(QtLobbyChannelTest, IncomingMessagesSplitAcrossWritesArriveWhole) {
    FakeLobby lobby(kTitle);
    ASSERT_TRUE(lobby.Listen());
    ASSERT_TRUE(channel_.Find(kTitle));
    QLocalSocket* client = lobby.Client(waits_);
    ASSERT_NE(client, nullptr);

    // Twelve bytes cut into pieces of 2, 7, 2 and 1, so only the last piece ends on a four-byte
    // boundary; the channel must hold partial bytes until four are in.
    const QByteArray pieces[] = {
        QByteArray("\x20\xF1", 2),
        QByteArray("\x00\x00\x20\xF0\x00\x00\xFF", 7),
        QByteArray("\xFF\xFF", 2),
        QByteArray("\xFF", 1),
    };
    for (const QByteArray& piece : pieces) {
        client->write(piece);
        client->flush();
        waits_.ProcessEventsFor(20);
    }
    ASSERT_TRUE(waits_.WaitUntil([&] { return messages_.size() >= 3; }, kWaitMs));
    // The four 0xFF bytes make 0xFFFFFFFF, the top value of the 32-bit type.
    EXPECT_EQ(messages_, (std::vector<std::uint32_t>{LobbyChannel::kRestore, LobbyChannel::kMinimise, 0xFFFFFFFFu}));
}

TEST_F(QtLobbyChannelTest, ForgetsALobbyThatWentAwayAndFindsItAgain) {
    auto lobby = std::make_unique<FakeLobby>(kTitle);
    ASSERT_TRUE(lobby->Listen());
    ASSERT_TRUE(channel_.Find(kTitle));
    QLocalSocket* client = lobby->Client(waits_);
    ASSERT_NE(client, nullptr);

    // Its last message still counts.
    client->write(QByteArray("\x20\xF0\x00\x00", 4));
    client->flush();
    // The message written just before the lobby stops is still delivered.
    lobby->Stop();
    lobby.reset();
    waits_.ProcessEventsFor(50);
    EXPECT_EQ(messages_, std::vector<std::uint32_t>{LobbyChannel::kMinimise});
    // Once the peer is gone, Find and Post fail until a lobby listens again.
    EXPECT_FALSE(channel_.Find(kTitle));
    EXPECT_FALSE(channel_.Post(kTitle, LobbyChannel::kRestore));

    FakeLobby again(kTitle);
    ASSERT_TRUE(again.Listen());
    // Post alone reconnects, with no Find first.
    EXPECT_TRUE(channel_.Post(kTitle, LobbyChannel::kRestore));
    QLocalSocket* newClient = again.Client(waits_);
    ASSERT_NE(newClient, nullptr);
    ASSERT_TRUE(waits_.WaitUntil([&] { return newClient->bytesAvailable() >= 4; }, kWaitMs));
    EXPECT_EQ(newClient->readAll(), QByteArray("\x20\xF1\x00\x00", 4));
}

// The lobby restarted while the client processed no events: the old connection still
// looks open, yet the message must reach the new lobby.
TEST_F(QtLobbyChannelTest, PostReachesALobbyThatRestartedUnnoticed) {
    // The channel's connection is accepted, then the lobby goes away without the event loop
    // running, so the channel has had no chance to see the close.
    auto lobby = std::make_unique<FakeLobby>(kTitle);
    ASSERT_TRUE(lobby->Listen());
    ASSERT_TRUE(channel_.Find(kTitle));
    ASSERT_NE(lobby->Client(waits_), nullptr);
    lobby->Stop();
    lobby.reset();

    FakeLobby again(kTitle);
    ASSERT_TRUE(again.Listen());
    // Post has to get past the old connection and reach the new server.
    EXPECT_TRUE(channel_.Post(kTitle, LobbyChannel::kRestore));
    QLocalSocket* client = again.Client(waits_);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(waits_.WaitUntil([&] { return client->bytesAvailable() >= 4; }, kWaitMs));
    EXPECT_EQ(client->readAll(), QByteArray("\x20\xF1\x00\x00", 4));
}

TEST_F(QtLobbyChannelTest, AnotherTitleDropsTheOldConnection) {
    FakeLobby first(kTitle);
    FakeLobby second(kOtherTitle);
    ASSERT_TRUE(first.Listen());
    ASSERT_TRUE(second.Listen());

    ASSERT_TRUE(channel_.Find(kTitle));
    QLocalSocket* firstClient = first.Client(waits_);
    ASSERT_NE(firstClient, nullptr);
    // Posting to the second title closes the connection to the first.
    EXPECT_TRUE(channel_.Post(kOtherTitle, LobbyChannel::kMinimise));

    EXPECT_TRUE(waits_.WaitUntil([&] { return firstClient->state() == QLocalSocket::UnconnectedState; }, kWaitMs));
    QLocalSocket* secondClient = second.Client(waits_);
    ASSERT_NE(secondClient, nullptr);
    ASSERT_TRUE(waits_.WaitUntil([&] { return secondClient->bytesAvailable() >= 4; }, kWaitMs));
    EXPECT_EQ(secondClient->readAll(), QByteArray("\x20\xF0\x00\x00", 4));
    // Nothing was written to the first lobby.
    EXPECT_EQ(firstClient->bytesAvailable(), 0);
}

// The lobby ending (or being killed) closes its end: the client hears of it once. Leaving
// a lobby behind for another title is the client's own doing and no news.
TEST_F(QtLobbyChannelTest, TheLobbyClosingItsEndIsReportedOnce) {
    // Counts onClosed calls.
    int closed = 0;
    channel_.onClosed = [&] { ++closed; };
    FakeLobby other(kOtherTitle);
    ASSERT_TRUE(other.Listen());
    ASSERT_TRUE(channel_.Find(kOtherTitle));
    ASSERT_NE(other.Client(waits_), nullptr);

    auto lobby = std::make_unique<FakeLobby>(kTitle);
    ASSERT_TRUE(lobby->Listen());
    ASSERT_TRUE(channel_.Find(kTitle));
    QLocalSocket* client = lobby->Client(waits_);
    ASSERT_NE(client, nullptr);
    waits_.ProcessEventsFor(30);
    // Moving to another title through Find must not count as a close.
    EXPECT_EQ(closed, 0) << "the channel left the other lobby itself";

    client->write(QByteArray("\x20\xF0\x00\x00", 4));
    client->flush();
    lobby->Stop();
    lobby.reset();
    // Waits for the first report, then runs the loop 30 ms more to catch any second one.
    EXPECT_TRUE(waits_.WaitUntil([&] { return closed > 0; }, kWaitMs));
    waits_.ProcessEventsFor(30);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(messages_, std::vector<std::uint32_t>{LobbyChannel::kMinimise}) << "its last words came first";
}

TEST_F(QtLobbyChannelTest, LobbyInAFolderOthersCanReachIsIgnored) {
    ASSERT_EQ(mkdir(ZindleDir().c_str(), 0700), 0);
    // Mode 0755 lets others reach the folder.
    ASSERT_EQ(chmod(ZindleDir().c_str(), 0755), 0);
    FakeLobby lobby(kTitle);
    // ListenWherever skips the private check, so a lobby really is listening there.
    ASSERT_TRUE(lobby.ListenWherever());

    EXPECT_FALSE(channel_.Find(kTitle));
    EXPECT_FALSE(channel_.Post(kTitle, LobbyChannel::kRestore));
    waits_.ProcessEventsFor(30);
    // The channel did not even connect.
    EXPECT_FALSE(lobby.HasPendingConnection());
}

}  // namespace
}  // namespace zindle::platform::qt
