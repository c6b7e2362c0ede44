// Login, rejoin and forced-leave replies.
#include <gtest/gtest.h>

#include "messages/dispatcher.h"
#include "net/lobby_window.h"
#include "protocol/cp936.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

namespace lobbymsg = net::lobbymsg;

// Byte 11 carries the turn reload and byte 15 the outcome; the page address starts at byte 16, is
// cut at 100 bytes, and ends at the first zero when shorter.
protocol::Packet LoginReplyPacket(std::uint8_t outcome, std::uint8_t reload = 20, const std::string& url = "") {
    protocol::Packet p{};
    p[3] = 18;
    p[11] = reload;
    p[15] = outcome;
    for (std::size_t i = 0; i < url.size() && i < 100; ++i) p[16 + i] = static_cast<std::uint8_t>(url[i]);
    return p;
}

class LoginReplies : public ClientFixture {
protected:
    // Calls DispatchPacket inside RunEvent directly, without the pump and its timing.
    void Dispatch(const protocol::Packet& p) {
        client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
    }
};

TEST_F(LoginReplies, AcceptedSeatsTheClientAndOpensThePages) {
    StartLoggedIn();
    // The reload 17 in byte 11 becomes turnReload; the address is shown in the first browser.
    Dispatch(LoginReplyPacket(1, 17, "http://127.0.0.1:8088/notice"));
    auto& f = c().tableWindow;
    EXPECT_TRUE(c().pump.inTable);
    EXPECT_TRUE(c().canRejoin);
    EXPECT_FALSE(c().pump.loginSent);
    // Login starts the keep-alive and clears loginSent, since the login has been answered.
    EXPECT_TRUE(c().keepAliveTimer->IsActive());
    EXPECT_EQ(c().countdowns.turnReload, 17);
    EXPECT_EQ(f.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"连接服务器成功！"});
    ASSERT_EQ(f.Win().At("Sysmsg", 1).Lines().size(), 1u);
    // The second status line holds the web site address somewhere within it.
    EXPECT_NE(f.Win().At("Sysmsg", 1).Lines()[0].find(c().webSite), std::string::npos);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{lobbymsg::LoggedIn});
    EXPECT_EQ(fake.web.last["WebBrowser1"], "http://127.0.0.1:8088/notice");
    EXPECT_EQ(f.Win().At("WebBrowser1").Geom().left, 1024) << "the page loads out of sight";
    EXPECT_EQ(fake.web.last["WebBrowser2"], c().webSite + "/ad/adddz.php");
}

TEST_F(LoginReplies, AnAcceptedLoginPutsAwayBothExitDialogs) {
    StartLoggedIn();
    // Left open across the lobby's leave order: confirmed after the new login, either
    // would take the player away from the table just joined.
    c().exitDialog.Win().SetVisible(true);
    c().leaveNotice.Win().SetVisible(true);
    Dispatch(LoginReplyPacket(1));
    EXPECT_FALSE(c().exitDialog.Win().Visible());
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
}

struct PageCase {
    const char* url;
    bool navigated;
};

class LoginPage : public LoginReplies, public ::testing::WithParamInterface<PageCase> {};

TEST_P(LoginPage, OnlyWebAddressesAreLoaded) {
    StartLoggedIn();
    Dispatch(LoginReplyPacket(1, 20, GetParam().url));
    EXPECT_EQ(fake.web.last.count("WebBrowser1") == 1, GetParam().navigated);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginPage,
                         ::testing::Values(PageCase{"", false}, PageCase{"https://example.test/p", true},
                                           PageCase{"file:///etc/passwd", false},
                                           PageCase{"javascript:alert(1)", false}, PageCase{"http://", false}));

TEST_F(LoginReplies, AnExistingStatusLineIsKeptAndTheSmallTableGetsTheSmallBanner) {
    fake.screen.size = {800, 600};
    StartLoggedIn();
    c().tableWindow.Win().At("Sysmsg", 0).AddLine("earlier");
    c().shell.hideMode = true;
    Dispatch(LoginReplyPacket(1, 20));
    // The line already there is kept and no connection line is added.
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"earlier"});
    EXPECT_EQ(fake.web.last["WebBrowser2"], c().webSite + "/ad/adddz_86.php");
    // hideMode overrides the 20 in byte 11.
    EXPECT_EQ(c().countdowns.turnReload, 2) << "a hidden game reloads its turns at 2";
}

struct Refusal {
    std::uint8_t outcome;
    const char* text;
};

class LoginRefused : public LoginReplies, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoginRefused, TellsTheLobbyAndEnds) {
    StartLoggedIn();
    Dispatch(LoginReplyPacket(GetParam().outcome));
    EXPECT_TRUE(c().ended);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{GetParam().text});
    // A refusal tells the lobby LoggingIn, then kRestore, and ends the program.
    EXPECT_EQ(fake.lobby.posted, (std::vector<std::uint32_t>{lobbymsg::LoggingIn, platform::LobbyChannel::kRestore}));
}

// Outcome 2 has its own text; 3 and an outcome of 0 share one.
INSTANTIATE_TEST_SUITE_P(Cases, LoginRefused,
                         ::testing::Values(Refusal{2, "启动游戏失败，请重新在大厅就座后进入游戏！"},
                                           Refusal{3, "验证错误，请重新在大厅就座后进入游戏！"},
                                           Refusal{0, "验证错误，请重新在大厅就座后进入游戏！"}));

TEST_F(LoginReplies, RejoinAcceptedAndRefused) {
    StartLoggedIn();
    c().tableWindow.Win().SetState(platform::WindowState::Normal);  // the table was up
    protocol::Packet yes = Make(29, 9, 9);
    // Byte 15 set to 1 marks the rejoin as accepted.
    yes[15] = 1;
    Dispatch(yes);
    EXPECT_TRUE(c().rejoined);
    EXPECT_TRUE(c().pump.inTable);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"正在重连服务器，请等待...！"});
    // An accepted rejoin resets the echo tag to 0, 0.
    EXPECT_EQ(c().echoTag, (protocol::EchoTag{0, 0}));

    // Built without setting byte 15, this second reply is taken as a refusal.
    Dispatch(Make(29));
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(c().leaveNotice.Win().Visible());
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), "重连服务器失败，退出后请重新入座！");
}

// The rejoin request went out as a login does (`loginSent`); its answer, either way, ends
// that login, so the lobby's 771 between hands is a leave again and not "under way".
class RejoinAnswer : public LoginReplies, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(RejoinAnswer, EndsTheLoginUnderWay) {
    StartLoggedIn();
    // StartLoggedIn leaves the rejoin request marked as a login under way.
    ASSERT_TRUE(c().pump.loginSent);
    protocol::Packet reply = Make(29);
    reply[15] = GetParam();
    Dispatch(reply);
    EXPECT_FALSE(c().pump.loginSent);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RejoinAnswer, ::testing::Values(std::uint8_t{1}, std::uint8_t{0}));

// A refused rejoin ends the program, but only once the player has answered the message:
// while it is up the program still runs, and a table in view shows the notice too.
class RefusedRejoin : public LoginReplies, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedRejoin, WaitsForThePlayersAnswerBeforeTheProgramEnds) {
    const bool minimised = GetParam();
    StartLoggedIn();
    c().tableWindow.Win().SetState(minimised ? platform::WindowState::Minimised : platform::WindowState::Normal);
    bool endedWhileShown = true;
    bool noticeWhileShown = false;
    // Runs while the fake dialog is up, recording whether the program had already ended and
    // whether the notice was showing.
    fake.dialogs.whileShown = [&] {
        endedWhileShown = c().ended;
        noticeWhileShown = c().leaveNotice.Win().Visible();
    };
    Dispatch(Make(29));
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "重连服务器失败，退出后请重新入座！");
    EXPECT_FALSE(endedWhileShown) << "the program ended under the player's eyes";
    // The table's own notice shows only when the table is not minimised.
    EXPECT_EQ(noticeWhileShown, !minimised);
    EXPECT_TRUE(c().ended) << "the answer ends it";
    // After the answer the last lobby post is kRestore.
    EXPECT_EQ(fake.lobby.posted.back(), platform::LobbyChannel::kRestore);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedRejoin, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "minimised" : "in_view"; });

// The forced-leave text starts at byte 16 and is cut at 200 bytes, ending at byte 215.
protocol::Packet ForcedLeavePacket(const std::string& gbkText) {
    protocol::Packet p{};
    p[3] = 22;
    for (std::size_t i = 0; i < gbkText.size() && i < 200; ++i) p[16 + i] = static_cast<std::uint8_t>(gbkText[i]);
    return p;
}

TEST_F(LoginReplies, ForcedLeaveShowsTheServersTextAndLeaves) {
    StartLoggedIn();
    // Logged in first so the forced leave has a connection and pump timer to stop.
    Dispatch(LoginReplyPacket(1));
    c().tableWindow.Win().SetState(platform::WindowState::Normal);  // the table was up
    c().tableState.custom[1].name = "bob";
    c().tableState.Detail[1].uclub = "club";
    c().tableState.Detail[1].unick = "Bob";
    Dispatch(ForcedLeavePacket(protocol::Cp936().Encode("您的帐号在别处登录")));
    EXPECT_FALSE(c().ended);
    EXPECT_TRUE(c().hallOfFame.Win().Visible());
    EXPECT_TRUE(c().leaveNotice.Win().Visible());
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), "您的帐号在别处登录");
    EXPECT_TRUE(c().leftTable);
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    EXPECT_EQ(c().tableState.custom[1].name, "");
    EXPECT_EQ(c().tableState.Detail[1].unick, "");
    // Only the name and nickname are cleared; the club field keeps its value.
    EXPECT_EQ(c().tableState.Detail[1].uclub, "club") << "the club stays";
    // The pump timer is stopped, so no more packets are read after the leave.
    EXPECT_FALSE(c().pumpTimer->IsActive());
}

// The text's field ends at byte 215; a character that starts there takes byte 216 along.
struct ForcedTextCase {
    const char* what;
    std::size_t asciiBefore;  // 'a's from byte 16 on
    std::string tail;         // code page 936 bytes right after them
    std::string shownTail;    // what the text ends with
};

class ForcedLeaveText : public LoginReplies, public ::testing::WithParamInterface<ForcedTextCase> {};

// Fills 'a's from byte 16, then the tail bytes, leaving the rest of the packet zero.
TEST_P(ForcedLeaveText, EndsWhereTheServersCharactersEnd) {
    const auto& k = GetParam();
    StartLoggedIn();
    c().tableWindow.Win().SetState(platform::WindowState::Normal);
    protocol::Packet p{};
    p[3] = 22;
    for (std::size_t i = 0; i < k.asciiBefore; ++i) p[16 + i] = 'a';
    for (std::size_t i = 0; i < k.tail.size(); ++i) p[16 + k.asciiBefore + i] = static_cast<std::uint8_t>(k.tail[i]);
    Dispatch(p);
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), std::string(k.asciiBefore, 'a') + k.shownTail);
}

// 199 'a's put the lead byte on 215, so 216 is read with it; 198 put the character on 214 and 215,
// so the X on 216 is dropped, as it is after a single-byte b on 215; a short text stops at its
// first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedLeaveText,
    ::testing::Values(
        // 中 is D6 D0 in code page 936.
        ForcedTextCase{"lead_on_215_pairs_with_216", 199, "\xD6\xD0", "中"},
        ForcedTextCase{"character_on_214_and_215_leaves_216", 198, "\xD6\xD0X", "中"},
        ForcedTextCase{"single_byte_on_215_leaves_216", 199, "bX", "b"},
        ForcedTextCase{"short_text_ends_at_its_0", 10, "\xD6\xD0", "中"}),
    [](const ::testing::TestParamInfo<ForcedTextCase>& p) { return std::string(p.param.what); });

TEST_F(LoginReplies, ForcedLeaveWhileMinimisedStillLeavesAndShowsTheDialog) {
    StartLoggedIn();
    c().tableWindow.Win().SetState(platform::WindowState::Minimised);
    Dispatch(ForcedLeavePacket("bye"));
    // While minimised the hall of fame window stays hidden.
    EXPECT_FALSE(c().hallOfFame.Win().Visible());
    // The notice opens with an empty label; the server text is not shown while minimised.
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), "");
    EXPECT_TRUE(c().leaveNotice.Win().Visible());
    EXPECT_TRUE(c().leftTable);
}

}  // namespace
}  // namespace zindle::testing
