// The lobby core and its window in this process, with the test playing the client on a
// real socket of the lobby channel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocalSocket>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lobby/client_line.h"
#include "lobby/lobby_core.h"
#include "lobby/lobby_window.h"
#include "lobby_test_support.h"
#include "platform/qt/lobby_channel_path.h"

namespace zindle::lobby {
namespace {

using test::WaitFor;

// The process id and a counter keep titles distinct across test processes and within one, so no
// two lobbies meet on one channel.
std::string UniqueTitle() {
    static int n = 0;
    return "lobby core test " + std::to_string(::getpid()) + "-" + std::to_string(++n);
}

// Each message becomes four little-endian bytes, concatenated: {22, 1125} gives 16 00 00 00 65 04
// 00 00.
QByteArray Le(std::initializer_list<std::uint32_t> messages) {
    QByteArray b;
    for (const std::uint32_t m : messages)
        for (int i = 0; i < 4; ++i) b.append(static_cast<char>((m >> (8 * i)) & 0xFFu));
    return b;
}

// The lobby core listening, and what it reported.
struct Lobby {
    // The default config has a fresh title and empty remaining fields. Listen is tried at once and
    // its result is kept in listening, so a test can check it.
    explicit Lobby(LobbyConfig config = {UniqueTitle(), {}, {}}) : core(std::move(config)) {
        QString error;
        listening = core.Listen(&error);
        EXPECT_TRUE(listening) << error.toStdString();
        // Each signal of the core becomes one string in events, in arrival order, so tests can
        // compare whole sequences.
        QObject::connect(&core, &LobbyCore::messageReceived, [this](quint32 m, const QString& meaning) {
            events.push_back("received " + std::to_string(m) + " " + meaning.toStdString());
        });
        QObject::connect(&core, &LobbyCore::messageSent, [this](quint32 m, const QString&) {
            events.push_back("sent " + std::to_string(m));
        });
        QObject::connect(&core, &LobbyCore::windowStateRequested, [this](LobbyWindowState s) {
            events.push_back(s == LobbyWindowState::Minimised ? "minimise" : "restore");
        });
        QObject::connect(&core, &LobbyCore::clientExited, [this](int code, bool crashed) {
            events.push_back(crashed ? std::string("crashed") : "exited " + std::to_string(code));
        });
    }
    LobbyCore core;
    bool listening = false;
    std::vector<std::string> events;
};

// Waits for both the socket and the core, so the core has counted the connection before anything
// is posted or sent.
std::unique_ptr<QLocalSocket> ConnectTo(const Lobby& lobby) {
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(lobby.core.ChannelPath());
    EXPECT_TRUE(s->waitForConnected(3000));
    EXPECT_TRUE(WaitFor([&] { return lobby.core.Connections() > 0; }));
    return s;
}

// flush pushes the bytes out without waiting for the event loop.
void Post(QLocalSocket& s, const QByteArray& bytes) {
    s.write(bytes);
    s.flush();
}

// Accumulates until at least n bytes have arrived or 5 s have passed. On timeout, the shorter
// result makes the caller's comparison fail.
QByteArray ReadExactly(QLocalSocket& s, qsizetype n) {
    QByteArray got;
    WaitFor([&] {
        got += s.readAll();
        return got.size() >= n;
    }, 5000);
    return got;
}

TEST(LobbyCore, MessagesArrivingInPiecesAreReadWholeAndInOrderWithTheirMeaning) {
    Lobby lobby;
    auto client = ConnectTo(lobby);
    // Seven messages make 28 bytes.
    const QByteArray bytes = Le({1126, 771, 1127, 1125, 1024, 22, 7});
    // One byte, then a message and a piece, then the rest.
    Post(*client, bytes.left(1));
    QTest::qWait(50);
    // After this post, 7 bytes have arrived: one whole message and three bytes of the next.
    // Exactly one event may appear while the partial message waits.
    Post(*client, bytes.mid(1, 6));
    ASSERT_TRUE(WaitFor([&] { return lobby.events.size() == 1; }));
    // The remaining 21 bytes complete the second message and the five after it.
    Post(*client, bytes.mid(7));
    ASSERT_TRUE(WaitFor([&] { return lobby.events.size() == 7; }));
    EXPECT_EQ(lobby.events, (std::vector<std::string>{
                                "received 1126 login under way", "received 771 logged in",
                                "received 1127 hand started", "received 1125 hand in progress",
                                "received 1024 no hand / left the table", "received 22 login try / login failed",
                                "received 7 unknown"}));
}

TEST(LobbyCore, RestoreAndMinimiseSetTheWindowStateEachTimeTheyAreAsked) {
    Lobby lobby;
    // The state starts Normal, before any client connects.
    EXPECT_EQ(lobby.core.WindowState(), LobbyWindowState::Normal);
    auto client = ConnectTo(lobby);
    struct Step {
        std::uint32_t message;
        LobbyWindowState after;
        std::string event;
    };
    // A minimise that arrives while already minimised still emits its event, and other messages
    // leave the state alone. 61728 arrives as bytes 20 F1 00 00; 0x20F10000 is those bytes read in
    // the opposite order, and it must not restore.
    const std::vector<Step> steps = {
        {61472, LobbyWindowState::Minimised, "minimise"}, {1125, LobbyWindowState::Minimised, ""},
        {61472, LobbyWindowState::Minimised, "minimise"}, {61728, LobbyWindowState::Normal, "restore"},
        {1024, LobbyWindowState::Normal, ""},             {61728, LobbyWindowState::Normal, "restore"},
        // Byte-swapped look-alikes are other numbers.
        {0x20F10000, LobbyWindowState::Normal, ""},
    };
    for (const Step& s : steps) {
        lobby.events.clear();
        Post(*client, Le({s.message}));
        // Each message first yields its received line, whose text is taken from the events
        // themselves, so only the state event after it is pinned down.
        ASSERT_TRUE(WaitFor([&] { return !lobby.events.empty(); })) << s.message;
        EXPECT_EQ(lobby.core.WindowState(), s.after) << s.message;
        const std::vector<std::string> expected =
            s.event.empty() ? std::vector<std::string>{lobby.events[0]}
                            : std::vector<std::string>{lobby.events[0], s.event};
        EXPECT_EQ(lobby.events, expected) << s.message;
    }
}

TEST(LobbyCore, SendGoesToEveryConnectedClientAsFourLittleEndianBytesAndFailsWithNone) {
    Lobby lobby;
    QString error;
    // With no connection, Send fails, names the message in its error and emits no event.
    EXPECT_FALSE(lobby.core.Send(22, &error));
    EXPECT_EQ(error, "no client is connected; 22 not sent");
    EXPECT_TRUE(lobby.events.empty());

    auto a = ConnectTo(lobby);
    auto b = ConnectTo(lobby);
    ASSERT_TRUE(WaitFor([&] { return lobby.core.Connections() == 2; }));
    for (const std::uint32_t m : {22u, 1125u, 0x01020304u}) ASSERT_TRUE(lobby.core.Send(m, &error));
    // 22 is 0x16 and 1125 is 0x465, and 0x01020304 goes out low byte first as 04 03 02 01. Both
    // clients must get all 12 bytes in this order.
    const QByteArray expected = QByteArray::fromHex("16000000" "65040000" "04030201");
    EXPECT_EQ(ReadExactly(*a, 12).toHex(), expected.toHex());
    EXPECT_EQ(ReadExactly(*b, 12).toHex(), expected.toHex());
    // 16909060 is 0x01020304 in decimal.
    EXPECT_EQ(lobby.events, (std::vector<std::string>{"sent 22", "sent 1125", "sent 16909060"}));

    // A client that hung up is no longer counted, and the other still gets what is sent.
    a->disconnectFromServer();
    ASSERT_TRUE(WaitFor([&] { return lobby.core.Connections() == 1; }));
    ASSERT_TRUE(lobby.core.Send(1024, &error));
    // 1024 is 0x400, sent as 00 04 00 00.
    EXPECT_EQ(ReadExactly(*b, 4).toHex(), QByteArray("00040000"));
}

TEST(LobbyCore, ARunningLobbyKeepsItsTitleAndADeadOnesSocketIsTakenOver) {
    Lobby first;
    LobbyCore second({first.core.Title(), {}, {}});
    QString error;
    // The title decides the channel, so a second core with a live lobby's title must refuse to
    // listen.
    EXPECT_FALSE(second.Listen(&error));
    EXPECT_NE(error.indexOf("another lobby with this title"), -1) << error.toStdString();
    // The first still hears its clients.
    auto client = ConnectTo(first);
    Post(*client, Le({771}));
    EXPECT_TRUE(WaitFor([&] { return first.events.size() == 1; }));

    // A lobby that was killed leaves its socket file behind, with nobody listening.
    const std::string title = UniqueTitle();
    // The runtime directory must exist before a socket can be bound inside it.
    ASSERT_TRUE(platform::qt::EnsurePrivateRuntimeDir(nullptr));
    const std::string path = platform::qt::LobbySocketPath(title);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // strncpy stops one byte short and addr was zeroed, so the path stays terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // bind creates the socket file. Closing without listen leaves that file with nobody accepting
    // on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    // A lobby with that title must still listen on the same path despite the leftover file.
    Lobby revived({title, {}, {}});
    EXPECT_TRUE(revived.listening);
}

TEST(LobbyCore, TheClientsLastMessagesAreReportedBeforeItsExit) {
    QTemporaryDir dir;
    qputenv("FAKE_CLIENT_POST", "1127 1024 61728");
    qputenv("FAKE_CLIENT_EXPECT", "0");
    qputenv("FAKE_CLIENT_EXIT", "3");
    qputenv("FAKE_CLIENT_POST_AT_ONCE", "1");
    qputenv("FAKE_CLIENT_ARGS_FILE", dir.filePath("args").toLocal8Bit());
    // The client posts and ends at once; the lobby may see the exit before the data.
    for (int run = 0; run < 5; ++run) {
        ClientLineFields fields;
        fields.lobbyTitle = UniqueTitle();
        Lobby lobby({fields.lobbyTitle, FAKE_CLIENT_BINARY, QString::fromStdString(BuildClientLine(fields))});
        QString error;
        ASSERT_TRUE(lobby.core.Launch(&error)) << error.toStdString();
        EXPECT_TRUE(lobby.core.ClientRunning());
        // A second launch while the first client runs is refused with this exact message.
        EXPECT_FALSE(lobby.core.Launch(&error));
        EXPECT_EQ(error, "the client is running already");
        ASSERT_TRUE(WaitFor([&] { return !lobby.events.empty() && lobby.events.back().rfind("exited", 0) == 0; }));
        EXPECT_EQ(lobby.events, (std::vector<std::string>{"received 1127 hand started",
                                                          "received 1024 no hand / left the table",
                                                          "received 61728 restore the lobby", "restore", "exited 3"}))
            << "run " << run;
        // The args file must hold exactly the client line followed by one NUL byte.
        EXPECT_EQ(test::ReadFile(dir.filePath("args").toStdString()), BuildClientLine(fields) + '\0');
    }
    // Cleared so later tests start the fake client without these settings.
    for (const char* v : {"FAKE_CLIENT_POST", "FAKE_CLIENT_POST_AT_ONCE", "FAKE_CLIENT_EXPECT", "FAKE_CLIENT_EXIT", "FAKE_CLIENT_ARGS_FILE"})
        qunsetenv(v);
}

TEST(LobbyWindow, FollowsTheClientsRestoreAndMinimiseAndItsButtonsSendTheLobbysMessages) {
    Lobby lobby;
    LobbyWindow window(lobby.core);
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), lobby.core.Title());
    auto* leave = window.findChild<QPushButton*>("send1024");
    ASSERT_NE(leave, nullptr);
    // The send buttons are disabled before any client connects.
    EXPECT_FALSE(leave->isEnabled()) << "nothing to send to before a client connects";

    auto client = ConnectTo(lobby);
    Post(*client, Le({61472}));
    // A minimise from the client minimises the window; a restore brings it back, visible.
    ASSERT_TRUE(WaitFor([&] { return window.isMinimized(); }));
    Post(*client, Le({61728}));
    ASSERT_TRUE(WaitFor([&] { return !window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());

    // Each button's object name carries the message it sends, and a click must put exactly those
    // four bytes on the client's socket.
    const std::vector<std::pair<const char*, std::uint32_t>> buttons = {
        {"send22", 22}, {"send771", 771}, {"send1024", 1024}, {"send1125", 1125}};
    for (const auto& [name, message] : buttons) {
        auto* b = window.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        EXPECT_EQ(ReadExactly(*client, 4), Le({message})) << name;
    }
}

TEST(LobbyWindow, TheLaunchButtonStartsOneClientAndShowsWhyItCouldNot) {
    auto lastLine = [](LobbyWindow& w) {
        auto* list = w.findChild<QListWidget*>("messages");
        return list->count() == 0 ? std::string() : list->item(list->count() - 1)->text().toStdString();
    };
    {
        QTemporaryDir dir;
        // The client path names a file in a fresh, empty directory, so starting it fails.
        Lobby lobby({UniqueTitle(), dir.filePath("no-such-client"), "x$"});
        LobbyWindow window(lobby.core);
        auto* launch = window.findChild<QPushButton*>("launch");
        launch->click();
        EXPECT_NE(lastLine(window).find("cannot launch: cannot start " + dir.filePath("no-such-client").toStdString()),
                  std::string::npos)
            << lastLine(window);
        // After a failed start, the launch button stays usable.
        EXPECT_TRUE(launch->isEnabled());
    }

    qputenv("FAKE_CLIENT_EXPECT", "1");
    qputenv("FAKE_CLIENT_EXIT", "5");
    ClientLineFields fields;
    fields.lobbyTitle = UniqueTitle();
    Lobby lobby({fields.lobbyTitle, FAKE_CLIENT_BINARY, QString::fromStdString(BuildClientLine(fields))});
    LobbyWindow window(lobby.core);
    auto* launch = window.findChild<QPushButton*>("launch");
    auto* sit = window.findChild<QPushButton*>("send22");
    launch->click();
    // While a client runs, launch is disabled.
    EXPECT_FALSE(launch->isEnabled()) << "one client at a time";
    ASSERT_TRUE(WaitFor([&] { return sit->isEnabled(); })) << "the client connects";
    sit->click();  // the fake client ends on the first message it gets
    // The exit re-enables launch, writes the exit code as the last line of the message list and
    // disables sending again.
    ASSERT_TRUE(WaitFor([&] { return launch->isEnabled(); }));
    EXPECT_NE(lastLine(window).find("client exited with 5"), std::string::npos) << lastLine(window);
    EXPECT_FALSE(sit->isEnabled());
    qunsetenv("FAKE_CLIENT_EXPECT");
    qunsetenv("FAKE_CLIENT_EXIT");
}

TEST(LobbyWindow, TheWatchButtonLaunchesAWatcherOfWhatItsControlsName) {
    QTemporaryDir dir;
    qputenv("FAKE_CLIENT_EXPECT", "1");
    qputenv("FAKE_CLIENT_ARGS_FILE", dir.filePath("args").toLocal8Bit());
    ClientLineFields fields;
    fields.lobbyTitle = UniqueTitle();
    Lobby lobby({fields.lobbyTitle, FAKE_CLIENT_BINARY, QString::fromStdString(BuildClientLine(fields))});
    LobbyWindow window(lobby.core);
    auto* watch = window.findChild<QPushButton*>("watch");
    auto* launch = window.findChild<QPushButton*>("launch");
    auto* kind = window.findChild<QComboBox*>("watchKind");
    auto* number = window.findChild<QSpinBox*>("watchNumber");
    ASSERT_TRUE(watch && launch && kind && number);

    // SetWatchTarget fills the kind box and the number. The click then uses whatever the controls
    // hold when pressed: player 42, not table 8.
    window.SetWatchTarget({WatchTarget::Kind::Table, 8});
    EXPECT_EQ(kind->currentText(), "table");
    EXPECT_EQ(number->value(), 8);
    kind->setCurrentText("player");
    number->setValue(42);
    watch->click();
    EXPECT_FALSE(watch->isEnabled()) << "one client at a time";
    EXPECT_FALSE(launch->isEnabled());
    auto* status = window.findChild<QLabel*>("status");
    EXPECT_NE(status->text().indexOf("watching player 42"), -1) << status->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return lobby.core.Connections() > 0; }));
    // As in the launch test, the fake client ends after one message, which re-enables watch.
    window.findChild<QPushButton*>("send1024")->click();
    ASSERT_TRUE(WaitFor([&] { return watch->isEnabled(); }));
    // The watcher is given the client line with 42 appended, then a NUL.
    EXPECT_EQ(test::ReadFile(dir.filePath("args").toStdString()), BuildClientLine(fields) + "42" + '\0');
    qunsetenv("FAKE_CLIENT_EXPECT");
    qunsetenv("FAKE_CLIENT_ARGS_FILE");
}

}  // namespace
}  // namespace zindle::lobby
