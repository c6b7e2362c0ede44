// Start-up from the lobby's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "protocol/builders.h"
#include "protocol/client_messages.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

using platform::LobbyChannel;

// Fixture with no helpers of its own; each test starts the client with a command line or with the
// default one.
class Startup : public ClientFixture {};

TEST_F(Startup, SampleLineConnectsDirectlyAndShowsTheTable) {
    Start();
    EXPECT_FALSE(c().ended);
    EXPECT_EQ(fake.socket.host, "127.0.0.1");
    EXPECT_EQ(fake.socket.port, 4000);
    EXPECT_EQ(fake.socket.connects, 1);
    EXPECT_TRUE(c().pump.loginPending);
    EXPECT_TRUE(c().pumpTimer->IsActive());
    EXPECT_EQ(c().tableWindow.Win().At("Location").Caption(), "杭州");
    EXPECT_EQ(c().tableWindow.Win().At("Location").FontSize(), 12);
    EXPECT_EQ(c().tableWindow.Win().Caption(), "My Table");
    EXPECT_TRUE(c().tableWindow.Win().Visible());
    // Minimised, so that the lobby stays in front while the client connects; the third
    // player's arrival brings the table forward.
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Minimised);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 1).Lines(), std::vector<std::string>{"正在连接服务器..."});
    EXPECT_EQ(c().tableState.custom[0].name, "alice");
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{LobbyChannel::kRestore});
    // The credential is cleared once it has been copied into the login packet; its first byte,
    // 's', sits at offset 32.
    EXPECT_TRUE(c().launch.credential.empty()) << "the credential outlives the login packet";
    EXPECT_EQ(c().loginPacket[32], 's');
}

// With the style field at 0, the client finds the lobby by its default title and keeps its own
// caption instead of the one given in the line.
TEST_F(Startup, StyleZeroFindsTheDefaultLobbyAndKeepsTheCaption) {
    fake.lobby.title = "Quillon山庄";
    Start("alice$secret$127.0.0.1$4000$x$0$$0$$$0$Lobby T$My Table$$$");
    EXPECT_FALSE(c().ended);
    EXPECT_EQ(c().launch.lobbyTitle, "Quillon山庄");
    EXPECT_EQ(c().tableWindow.Win().Caption(), "zindle");
}

// A blank line shows one warning, asks to exit, posts nothing to the lobby and makes no connect.
TEST_F(Startup, EmptyLineTellsThePlayerAndLeavesTheLobbyAlone) {
    Start("   ");
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.program.exitRequested);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].first, "警告");
    EXPECT_EQ(fake.dialogs.shown[0].second, "本游戏需从游戏大厅中启动！");
    EXPECT_TRUE(fake.lobby.posted.empty());
    EXPECT_EQ(fake.socket.connects, 0);
}

struct FailingLine {
    const char* why;
    const char* line;
};

class StartupFailure : public ClientFixture, public ::testing::WithParamInterface<FailingLine> {};

// A malformed line restores the lobby and ends without any dialog or connect.
TEST_P(StartupFailure, RestoresTheLobbyAndEndsSilently) {
    Start(GetParam().line);
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{LobbyChannel::kRestore});
    EXPECT_EQ(fake.socket.connects, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailure,
    ::testing::Values(FailingLine{"fourteen fields", "alice$secret$h$4000$x$0$$0$$$1$Lobby T$C$$"},
                      FailingLine{"port 32768", "alice$secret$h$32768$x$0$$0$$$1$Lobby T$C$$$"},
                      FailingLine{"double-byte name", "张三$secret$h$4000$x$0$$0$$$1$Lobby T$C$$$"}),
    [](const ::testing::TestParamInfo<FailingLine>& p) {
        std::string n = p.param.why;
        // gtest test names may hold only letters, digits and underscores, so spaces and hyphens
        // become underscores.
        for (char& ch : n) if (ch == ' ' || ch == '-') ch = '_';
        return n;
    });

// Even when the style is 0 and the lobby is found by its default title, a failure still restores
// the lobby.
TEST_F(Startup, FailureWithTheDefaultLobbyStillRestoresIt) {
    fake.lobby.title = "Quillon山庄";
    Start("alice$secret$h$32768$x$0$$0$$$0$Lobby T$C$$$");
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{LobbyChannel::kRestore});
}

// A second instance shows its one message, restores the lobby and ends.
TEST_F(Startup, SecondInstanceSaysSoAndRestoresTheLobby) {
    fake.instance.heldElsewhere = true;
    Start();
    EXPECT_TRUE(c().ended);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "Quillon斗地主已经运行！");
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{LobbyChannel::kRestore});
}

TEST_F(Startup, WithoutALobbyTheClientEnds) {
    fake.lobby.present = false;
    Start();
    EXPECT_TRUE(c().ended);
}

// With proxy type 3, which is not recognised, no connect is made and no login is pending, yet the
// connecting message is still shown.
TEST_F(Startup, UnknownProxyTypeStaysUnconnected) {
    Start("alice$secret$h$4000$x$3$$0$$$1$Lobby T$C$$$");
    EXPECT_FALSE(c().ended);
    EXPECT_EQ(fake.socket.connects, 0);
    EXPECT_FALSE(c().pump.loginPending);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 1).Lines(), std::vector<std::string>{"正在连接服务器..."});
}

struct LocationFont {
    int screenWidth;
    const char* location;
    double size;
};

class LocationFontSize : public ClientFixture, public ::testing::WithParamInterface<LocationFont> {};

TEST_P(LocationFontSize, ShrinksOnSmallScreensAndForLongTexts) {
    // Height is three quarters of the width: 768 for 1024, 600 for 800.
    fake.screen.size = {GetParam().screenWidth, GetParam().screenWidth * 3 / 4};
    Start(std::string("alice$secret$h$4000$") + GetParam().location + "$0$$0$$$1$Lobby T$C$$$");
    EXPECT_EQ(c().tableWindow.Win().At("Location").FontSize(), GetParam().size);
}

// The base size is 12. An 11-character location drops it by 2, an 800-wide screen drops it by 2,
// and both together give 8.
INSTANTIATE_TEST_SUITE_P(Cases, LocationFontSize,
                         ::testing::Values(LocationFont{1024, "浙江省杭州市", 12},
                                           LocationFont{1024, "浙江省杭州市西湖区文三", 10},  // 11 characters
                                           LocationFont{800, "杭州", 10},
                                           LocationFont{800, "浙江省杭州市西湖区文三", 8}));

// A trailing id turns on spectator mode and is stored as the uid of the first Detail record.
TEST_F(Startup, SpectatorIdGoesIntoTheLocalRecord) {
    Start("alice$secret$h$4000$x$0$$0$$$1$Lobby T$C$$$778899");
    EXPECT_FALSE(c().ended);
    EXPECT_TRUE(c().launch.spectatorMode);
    EXPECT_EQ(c().tableState.Detail[0].uid, 778899.0);
}

// The server seats a player and puts a watcher beside the table: the login tells which.
TEST_F(Startup, AWatchersLoginSaysWhatItWatchesAndAPlayersLoginNothing) {
    struct Case {
        std::string tail;
        std::optional<std::int32_t> watch;
    };
    // No tail, a positive id and a negative one; the -3 case shows that the sign is kept in the
    // watch field.
    for (const Case& k : {Case{"", std::nullopt}, Case{"778899", 778899}, Case{"-3", -3}}) {
        Start("alice$secret$h$4000$x$0$$0$$$1$Lobby T$C$$$" + k.tail);
        ASSERT_FALSE(c().ended) << k.tail;
        const protocol::LoginRequest login = protocol::ReadLogin(c().loginPacket);
        EXPECT_EQ(login.name, "alice");
        EXPECT_EQ(login.credential, "secret");
        EXPECT_EQ(login.watch, k.watch) << k.tail;
        // A rejoin request is the login packet again: a watcher comes back as a watcher.
        EXPECT_EQ(protocol::ReadRejoinRequest(protocol::MakeRejoinRequest(c().loginPacket, {1, 2}, 7)).login.watch,
                  k.watch);
        // A player's login is byte for byte the one BuildLogin makes.
        if (!k.watch) {
            EXPECT_EQ(c().loginPacket, *protocol::BuildLogin("alice", "secret"));
        }
    }
}

}  // namespace
}  // namespace zindle::testing

namespace zindle::testing {
namespace {

// The configured site is taken with its trailing slash removed.
TEST_F(Startup, OperatorSiteComesFromTheConfigurationBesideTheProgram) {
    const std::string dir = ::testing::TempDir() + "/zindle-config";
    std::filesystem::create_directories(dir);
    fake.program.folder = dir;
    std::ofstream(dir + "/zindle.ini") << "[web]\r\nsite=https://games.example/\r\n";
    Start();
    EXPECT_EQ(c().webSite, "https://games.example");
}

// A file: address is refused, and the default site stays.
TEST_F(Startup, ConfiguredSiteThatIsNoWebAddressKeepsTheDefault) {
    const std::string dir = ::testing::TempDir() + "/zindle-config-bad";
    std::filesystem::create_directories(dir);
    fake.program.folder = dir;
    std::ofstream(dir + "/zindle.ini") << "[web]\r\nsite=file:///etc\r\n";
    Start();
    EXPECT_EQ(c().webSite, "http://127.0.0.1:8088");
}

}  // namespace
}  // namespace zindle::testing
