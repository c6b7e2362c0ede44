// Players arriving, leaving and declaring ready.
#include <gtest/gtest.h>

#include "media/picture_ids.h"
#include "messages/dispatcher.h"
#include "messages/player_messages.h"
#include "net/lobby_window.h"
#include "protocol/builders.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

using protocol::Packet;
using protocol::PlayerInfoFields;

// The local player "alice" sits on seat bit 4; bit 1 is the seat after hers (left),
// bit 2 the one after that (right).
constexpr std::uint8_t kOwnBit = 4;
constexpr std::uint8_t kLeftBit = 1;
constexpr std::uint8_t kRightBit = 2;

// Builds a seat record with club "江南", level text "棋童" and a nick made of the name plus "的昵称", so
// captions such as "[江南] bob的昵称" can be predicted; coins come in as a double so the portrait cases
// can pass theirs through, and the cast truncates them to a whole number.
PlayerInfoFields Player(const std::string& name, std::uint8_t seatBit, double coins = 30000) {
    PlayerInfoFields f;
    f.name = name;
    f.nick = name + "的昵称";
    f.seatBit = seatBit;
    f.coins = static_cast<std::uint64_t>(coins);
    f.club = "江南";
    f.levelText = "棋童";
    return f;
}

// Every record is addressed to alice's seat unless a test says otherwise; the receiver matters
// only for the first record, which fixes the local seat.
Packet Info(const PlayerInfoFields& f, std::uint8_t receiver = kOwnBit) { return protocol::BuildPlayerInfo(f, receiver); }

class PlayerMessages : public ClientFixture {
protected:
    void SetUp() override {
        StartLoggedIn();
        // After login, a reply with byte 3 set to 18 and byte 15 set to 1 must seat the client at
        // a table, which the assertion checks before any test runs.
        Packet reply{};
        reply[3] = 18;
        reply[15] = 1;
        Dispatch(reply);
        ASSERT_TRUE(c().pump.inTable);
        // Lobby posts made while seating are dropped so each test counts only its own.
        fake.lobby.posted.clear();
        // The clock is pinned so departure lines end in the fixed, unpadded text "9:5:3".
        c().timeOfDay = [] { return client::TimeOfDay{9, 5, 3}; };
    }
    void Dispatch(const Packet& p) {
        // Packets are handled inside client::RunEvent, the same wrapper an incoming event gets,
        // rather than by calling the dispatcher bare.
        client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
    }
    // The three players of the table, the local player's own record first.
    void SeatAll(std::uint32_t multiplier = 0) {
        // Alice's record goes first because the first record sets the local seat; each record is a
        // copy, so the multiplier is set on the copy before it is dispatched.
        for (auto f : {Player("alice", kOwnBit), Player("bob", kLeftBit), Player("carol", kRightBit)}) {
            f.multiplier = multiplier;
            Dispatch(Info(f));
        }
    }
    // An index of -1 looks up a control that has no seat number, such as "lbwealth" or "Number".
    platform::Control& Ctl(const std::string& base, int i = -1) { return c().tableWindow.Win().At(base, i); }
    std::vector<std::string> Strip(int i) { return Ctl("Sysmsg", i).Lines(); }
    const game::TableState& T() { return c().tableState; }
};

// ---- PlayerInfo ---------------------------------------------------------------------

TEST_F(PlayerMessages, EveryFieldIsReadFromItsPlace) {
    // The packet is built byte by byte to pin each field's offset: nick at 16 to 47, face at 48,
    // sex at 64, area at 72, little-endian 64-bit numbers at 80, 88, 96, 104 and 128 to 144, level
    // text at 112, 32-bit counts at 152 to 164, account at 168, club at 184 and id at 226.
    Packet p{};
    p[3] = 20;
    protocol::Cp936 cp;
    // In CP936 each of the two characters takes two bytes, so the nick and its 27 filler bytes
    // cover 31 bytes, 16 to 46, leaving only byte 47 for the lone lead byte.
    const std::string nick = cp.Encode("小龙") + std::string(27, 'x');
    for (std::size_t k = 0; k < nick.size(); ++k) p[16 + k] = static_cast<std::uint8_t>(nick[k]);
    p[47] = 0xB0;  // a lead byte at the end of the field stands alone
    for (std::size_t k = 0; k < 3; ++k) p[48 + k] = static_cast<std::uint8_t>("w10"[k]);
    p[64] = 1;
    const std::string area = cp.Encode("杭州");
    for (std::size_t k = 0; k < area.size(); ++k) p[72 + k] = static_cast<std::uint8_t>(area[k]);
    protocol::PutLe64(p, 80, 1234);
    protocol::PutLe64(p, 88, 99);
    protocol::PutLe64(p, 96, 12345);
    protocol::PutLe64(p, 104, 7);
    const std::string level = cp.Encode("棋圣");
    for (std::size_t k = 0; k < level.size(); ++k) p[112 + k] = static_cast<std::uint8_t>(level[k]);
    protocol::PutLe64(p, 128, 8);
    protocol::PutLe64(p, 136, 9);
    protocol::PutLe64(p, 144, 10);
    protocol::PutLe32(p, 152, 11);
    protocol::PutLe32(p, 156, 12);
    protocol::PutLe32(p, 160, 13);
    protocol::PutLe32(p, 164, 14);
    for (std::size_t k = 0; k < 3; ++k) p[168 + k] = static_cast<std::uint8_t>("bob"[k]);
    const std::string club = cp.Encode("西湖");
    for (std::size_t k = 0; k < club.size(); ++k) p[184 + k] = static_cast<std::uint8_t>(club[k]);
    protocol::PutLe64(p, 226, 0x0501);  // seat bit 1, account 5

    game::DetailRec d;
    messages::ParsePlayerInfo(d, p);
    // The lone lead byte is decoded by itself and appended, neither dropped nor paired with the
    // face byte that follows it.
    EXPECT_EQ(d.unick, "小龙" + std::string(27, 'x') + cp.DecodeCode(std::string(1, '\xB0')));
    EXPECT_EQ(d.uface, "w10");
    EXPECT_EQ(d.usex, 1);
    EXPECT_EQ(d.uarea, "杭州");
    EXPECT_EQ(d.uscore, 1234);
    EXPECT_EQ(d.ucredit, 99);
    EXPECT_EQ(d.ucoin, 12345);
    EXPECT_EQ(d.uextra1, 7);
    EXPECT_EQ(d.ulevel, "棋圣");
    EXPECT_EQ(d.uextra2, 8);
    EXPECT_EQ(d.uextra3, 9);
    EXPECT_EQ(d.uextra4, 10);
    EXPECT_EQ(d.ulogin, 11);
    EXPECT_EQ(d.udrop, 12);
    EXPECT_EQ(d.uwin, 13);
    EXPECT_EQ(d.ufail, 14);
    EXPECT_EQ(d.uaccount, "bob");
    EXPECT_EQ(d.uclub, "西湖");
    // The id keeps the whole eight-byte value, 0x0501, not just its low seat byte.
    EXPECT_EQ(d.uid, 0x0501);

    // Zeroing the first face byte leaves the face field empty.
    p[48] = 0;
    messages::ParsePlayerInfo(d, p);
    EXPECT_EQ(d.uface, "m1") << "no face code reads as the first portrait";
}

TEST_F(PlayerMessages, TheFirstRecordGivesTheLocalSeatAndSeatsFollowTableOrder) {
    // Only this first record's receiver, kOwnBit, becomes the local seat; the later records name
    // other receivers and must not move it.
    Dispatch(Info(Player("alice", kOwnBit), kOwnBit));
    EXPECT_EQ(T().custom[0].seatBit, kOwnBit);
    Dispatch(Info(Player("bob", kLeftBit), kRightBit));  // a later receiver seat is not taken
    Dispatch(Info(Player("carol", kRightBit), kLeftBit));
    EXPECT_EQ(T().custom[0].seatBit, kOwnBit);
    // Seats after the local one follow table order: bob on bit 1 lands in slot 1 and carol on bit
    // 2 in slot 2.
    EXPECT_EQ(T().custom[1].name, "bob");
    EXPECT_EQ(T().custom[1].seatBit, kLeftBit);
    EXPECT_EQ(T().custom[2].name, "carol");
    EXPECT_EQ(T().custom[2].seatBit, kRightBit);
    EXPECT_EQ(T().Detail[1].unick, "bob的昵称");
    EXPECT_EQ(Ctl("Nid", 1).Caption(), "[江南] bob的昵称");
    EXPECT_EQ(Ctl("Nid", 0).Caption(), "[江南] alice的昵称");
}

TEST_F(PlayerMessages, SeatLabelsShowClubNickCoinsAndLevelInFront) {
    auto f = Player("bob", kLeftBit, 12345);
    // With an empty club the caption still keeps its brackets, giving "[] bob的昵称".
    f.club = "";
    Dispatch(Info(Player("alice", kOwnBit)));
    Dispatch(Info(f));
    EXPECT_EQ(Ctl("Nid", 1).Caption(), "[] bob的昵称");
    EXPECT_EQ(Ctl("Cash", 1).Caption(), "12345金币");
    EXPECT_EQ(Ctl("Level", 1).Caption(), "棋童");
    const auto& win = c().tableWindow.Win();
    // Nid, Cash and Level end up stacked in that order, Level on top and Nid two places below it.
    const int top = static_cast<int>(win.Stacking().size()) - 1;
    EXPECT_EQ(win.StackIndex(Ctl("Level", 1)), top);
    EXPECT_EQ(win.StackIndex(Ctl("Cash", 1)), top - 1);
    EXPECT_EQ(win.StackIndex(Ctl("Nid", 1)), top - 2);
    // After bob's record, recordPlayers holds his nick at index 2; the portrait test reads his
    // portrait number at index 3.
    EXPECT_EQ(T().recordPlayers[2], "bob的昵称");
}

struct PortraitCase {
    const char* face;
    double coins;
    int index;
};

class Portraits : public PlayerMessages, public ::testing::WithParamInterface<PortraitCase> {};

TEST_P(Portraits, FaceCodeOrCoinsChooseThePortrait) {
    // Each case is checked twice: through PortraitIndex directly, and through a dispatched record,
    // whose seat picture and recordPlayers[3] must agree with it.
    const auto& pc = GetParam();
    EXPECT_EQ(messages::PortraitIndex(pc.face, pc.coins), pc.index);
    auto f = Player("bob", kLeftBit, pc.coins);
    f.face = pc.face;
    Dispatch(Info(Player("alice", kOwnBit)));
    Dispatch(Info(f));
    EXPECT_EQ(Ctl("Tou", 1).Picture(), media::PortraitPic(pc.index));
    EXPECT_EQ(T().recordPlayers[3], std::to_string(pc.index));
}

// The cases trace the rule: "m" with 1 to 10 gives 0 to 9 and "w" with 1 to 10 gives 10 to 19; a
// number outside that range, missing or unreadable, falls back to coins, where 19999 gives 0,
// 20000 gives 1 and 60000 gives 2, plus 10 for "w" (60000 gives 12). "m11" and "w12" land on 0 and
// 10 because their coins are 0.
INSTANTIATE_TEST_SUITE_P(Cases, Portraits,
                         ::testing::Values(PortraitCase{"m1", 0, 0}, PortraitCase{"m3", 0, 2}, PortraitCase{"m10", 0, 9},
                                           PortraitCase{"w1", 0, 10}, PortraitCase{"w10", 0, 19},
                                           PortraitCase{"m11", 0, 0}, PortraitCase{"w12", 0, 10},
                                           PortraitCase{"m", 5000, 0}, PortraitCase{"m", 20000, 1},
                                           PortraitCase{"m", 60000, 2}, PortraitCase{"w", 60000, 12},
                                           PortraitCase{"m1234", 19999, 0}, PortraitCase{"mx", 20000, 1},
                                           PortraitCase{"m0", 60000, 2}, PortraitCase{"w00", 0, 10}));

TEST_F(PlayerMessages, TheThirdPlayerFillsTheTableOnce) {
    // The window starts minimised and a settled hand's "MJ_Cai" is still shown, so the fill can be
    // seen restoring the one and hiding the other.
    c().tableWindow.Win().SetState(platform::WindowState::Minimised);
    Ctl("MJ_Cai", 0).SetVisible(true);  // a settled hand still on the table
    Dispatch(Info(Player("alice", kOwnBit)));
    Dispatch(Info(Player("bob", kLeftBit)));
    // Two players fill nothing, so nothing is posted to the lobby yet.
    EXPECT_TRUE(fake.lobby.posted.empty());
    EXPECT_EQ(c().playerCount, 2);
    Dispatch(Info(Player("carol", kRightBit)));

    EXPECT_EQ(c().playerCount, 3);
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Normal);
    // The full table minimises the lobby, and so does the window's restore it brings.
    ASSERT_FALSE(fake.lobby.posted.empty());
    for (auto m : fake.lobby.posted) EXPECT_EQ(m, platform::LobbyChannel::kMinimise);
    // The post count is kept to show that later records for a full table post nothing more.
    const std::size_t posts = fake.lobby.posted.size();
    EXPECT_EQ(Strip(0), std::vector<std::string>{"游戏将在15秒内开始"});
    EXPECT_TRUE(T().tableCleared);
    EXPECT_FALSE(Ctl("MJ_Cai", 0).Visible());

    // A seat given to someone else fills nothing.
    Ctl("Sysmsg", 0).Clear();
    // Carol's seat is already counted, so dave replacing her takes the name but not the count,
    // shows no start line and posts nothing to the lobby.
    Dispatch(Info(Player("dave", kRightBit)));
    EXPECT_EQ(c().playerCount, 3);
    EXPECT_TRUE(Strip(0).empty());
    EXPECT_EQ(fake.lobby.posted.size(), posts);
    EXPECT_EQ(T().custom[2].name, "dave");

    // After a departure the next arrival fills the table again.
    Dispatch(protocol::BuildPlayerLeft("bob", false, false));
    // The departure drops the count to 2, so erin's record is the third again.
    EXPECT_EQ(c().playerCount, 2);
    Dispatch(Info(Player("erin", kLeftBit)));
    EXPECT_EQ(Strip(0), std::vector<std::string>{"游戏将在15秒内开始"});
    // Only one post this time: the window is already Normal, so no restore adds a second minimise.
    EXPECT_EQ(fake.lobby.posted.size(), posts + 1) << "the window was up already";
}

TEST_F(PlayerMessages, FillingTheTableWithoutALobbyEndsTheProgram) {
    // With no lobby present, filling the table ends the program.
    fake.lobby.present = false;
    SeatAll();
    EXPECT_TRUE(c().ended);
}

TEST_F(PlayerMessages, ReadyPlayersShowTheirMarkAndTwoClearTheTable) {
    auto bob = Player("bob", kLeftBit);
    auto carol = Player("carol", kRightBit);
    bob.ready = carol.ready = true;
    // Alice's record is never sent, so only two players are counted; the readiness of both others
    // is enough to clear the table.
    Dispatch(Info(bob));
    EXPECT_TRUE(Ctl("OK", 1).Visible());
    EXPECT_FALSE(T().tableCleared);
    Dispatch(Info(carol));
    EXPECT_TRUE(Ctl("OK", 2).Visible());
    EXPECT_EQ(c().playerCount, 2);
    EXPECT_TRUE(T().tableCleared) << "both other players ready: the table is cleared for the hand";
}

TEST_F(PlayerMessages, OwnRecordFreesTheStartButton) {
    c().buttonLocked[windows::kStartButton] = true;
    c().leftTable = true;
    // A record for another seat clears leftTable but leaves the start button locked; only the
    // local player's own record unlocks it.
    Dispatch(Info(Player("bob", kLeftBit)));
    EXPECT_TRUE(c().buttonLocked[windows::kStartButton]);
    EXPECT_FALSE(c().leftTable);
    Dispatch(Info(Player("alice", kOwnBit)));
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
}

struct MultiplierCase {
    std::uint32_t multiplier;
    bool small;
    double fontSize;
};

class Multipliers : public PlayerMessages, public ::testing::WithParamInterface<MultiplierCase> {};

TEST_P(Multipliers, TheBadgeShowsTheNumberInItsFontSize) {
    const auto& mc = GetParam();
    // A scale of 0.78125 on both axes stands for the small table window.
    if (mc.small) c().tableWindow.scaleX = c().tableWindow.scaleY = 0.78125;
    // All three players share the multiplier, so the smallest is the number itself. Two digits
    // take size 16 and three take 12, and the small window takes one point less (15 and 11).
    SeatAll(mc.multiplier);
    EXPECT_EQ(Ctl("lbwealth").Caption(), std::to_string(mc.multiplier));
    EXPECT_EQ(Ctl("lbwealth").FontSize(), mc.fontSize);
    EXPECT_TRUE(Ctl("lbwealth").Visible());
    EXPECT_TRUE(Ctl("Imgwealth").Visible());
}

INSTANTIATE_TEST_SUITE_P(Cases, Multipliers,
                         ::testing::Values(MultiplierCase{99, false, 16}, MultiplierCase{99, true, 15},
                                           MultiplierCase{100, false, 12}, MultiplierCase{250, true, 11}));

TEST_F(PlayerMessages, TheTableShowsItsSmallestMultiplierAndNoneHidesTheBadge) {
    auto alice = Player("alice", kOwnBit);
    auto bob = Player("bob", kLeftBit);
    alice.multiplier = 5;
    bob.multiplier = 3;
    Dispatch(Info(alice));
    Dispatch(Info(bob));
    // The badge shows the smallest multiplier among those seated: 3, from alice's 5 and bob's 3.
    EXPECT_EQ(Ctl("lbwealth").Caption(), "3");
    EXPECT_EQ(T().isWealthMutiple, 3);

    // Carol's default multiplier of 0 makes the table's value 0, which hides both the number and
    // its picture.
    Dispatch(Info(Player("carol", kRightBit)));
    EXPECT_EQ(T().isWealthMutiple, 0);
    EXPECT_FALSE(Ctl("lbwealth").Visible());
    EXPECT_FALSE(Ctl("Imgwealth").Visible());
}

// Each case names no single seat: no bit (0x00), two bits (0x03), bits beyond the three seats
// (0x18), or, for a client with no local seat yet, a receiver of 0 or of two bits (6).
struct BadSeat {
    std::uint8_t ownSeat;   // custom(0).seatBit before the packet
    std::uint8_t receiver;  // byte 6
    std::uint8_t seat;      // byte 226
};

class BadSeats : public PlayerMessages, public ::testing::WithParamInterface<BadSeat> {};

TEST_P(BadSeats, ARecordNamingNoSeatIsIgnored) {
    const auto& b = GetParam();
    // The local seat is forced first so the receiver cases run against a client that either has a
    // local seat or lacks one.
    c().tableState.custom[0].seatBit = b.ownSeat;
    Packet p = Info(Player("mallory", kLeftBit), b.receiver);
    p[protocol::player_info::kSeat] = b.seat;
    Dispatch(p);
    EXPECT_EQ(T().custom[0].seatBit, b.ownSeat);
    EXPECT_EQ(T().custom[0].name, "alice");
    // The record is dropped whole: no count, no player and no label change, and the local seat and
    // name stay as they were.
    EXPECT_EQ(T().infoCount, 0);
    EXPECT_EQ(c().playerCount, 0);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(Ctl("Nid", s).Caption(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSeats,
                         ::testing::Values(BadSeat{4, 4, 0x00}, BadSeat{4, 4, 0x03}, BadSeat{4, 4, 0x18},
                                           BadSeat{0, 0, 0x01}, BadSeat{0, 6, 0x01}));

// ---- PlayerLeft ---------------------------------------------------------------------

TEST_F(PlayerMessages, ADepartureEmptiesTheSeatAndSaysWhenItHappened) {
    SeatAll();
    Ctl("Sysmsg", 1).AddLine("welcome");
    Ctl("OK", 1).SetVisible(true);
    // The time limit is off so the departure opens no ready countdown and this test sees only the
    // seat.
    c().shell.g_bTimeLimit = false;
    // The id is saved before the departure to show that it survives unchanged.
    const double uid = T().Detail[1].uid;
    Dispatch(protocol::BuildPlayerLeft("bob", false, false));

    // The departure line goes to strip 0 with the nick and the pinned time, and the departed
    // seat's own strip is emptied.
    EXPECT_EQ(Strip(0), std::vector<std::string>{"bob的昵称退出了游戏 9:5:3"});
    EXPECT_TRUE(Strip(1).empty());
    EXPECT_EQ(c().playerCount, 2);
    EXPECT_FALSE(T().tableCleared);
    EXPECT_EQ(T().custom[1].name, "");
    EXPECT_EQ(T().Detail[1].unick, "");
    EXPECT_EQ(T().Detail[1].ucoin, 0);
    EXPECT_EQ(T().Detail[1].uface, "");
    EXPECT_EQ(T().Detail[1].uaccount, "bob") << "account, club and id stay";
    EXPECT_EQ(T().Detail[1].uclub, "江南");
    EXPECT_EQ(T().Detail[1].uid, uid);
    EXPECT_FALSE(Ctl("OK", 1).Visible());
    EXPECT_EQ(Ctl("Tou", 1).Picture(), 0);
    EXPECT_EQ(Ctl("Nid", 1).Caption(), "");
    EXPECT_EQ(Ctl("Cash", 1).Caption(), "");
    EXPECT_EQ(Ctl("Level", 1).Caption(), "");
    EXPECT_EQ(T().custom[2].name, "carol");
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
}

TEST_F(PlayerMessages, AnAntiCheatRoomSendsTheFirstLetterOneHigher) {
    SeatAll();
    // Seat 1 is given to "aob", so a player is found only by shifting the first letter back from b
    // to a; the emptied seat shows the shift was undone.
    auto aob = Player("aob", kLeftBit);
    Dispatch(Info(aob));
    Packet p = protocol::BuildPlayerLeft("aob", true, false);
    // Byte 16 holds the shifted first letter and byte 8 the room flag.
    ASSERT_EQ(p[16], 'b');
    ASSERT_EQ(p[8], 1);
    Dispatch(p);
    EXPECT_EQ(T().custom[1].name, "");
    EXPECT_FALSE(c().ended);
}

TEST_F(PlayerMessages, TheLocalPlayersOwnNameEndsTheProgram) {
    SeatAll();
    // A departure that names the local player ends the program and asks it to exit.
    Dispatch(protocol::BuildPlayerLeft("alice", false, false));
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.program.exitRequested);
}

TEST_F(PlayerMessages, AnEmptyNameNamesNobodyEvenWhenTheLocalNameIsEmpty) {
    SeatAll();
    c().tableState.custom[0].name.clear();  // as after a leave, until the own record comes back
    c().tableState.custom[1].name.clear();
    // An empty name matches no seat, not even the cleared ones, so nothing ends and the count
    // stays 3.
    Dispatch(protocol::BuildPlayerLeft("", false, false));
    EXPECT_FALSE(c().ended);
    EXPECT_EQ(c().playerCount, 3);
}

TEST_F(PlayerMessages, ADepartureRecomputesTheTableMultiplier) {
    auto alice = Player("alice", kOwnBit);
    auto bob = Player("bob", kLeftBit);
    auto carol = Player("carol", kRightBit);
    alice.multiplier = 5;
    bob.multiplier = 3;
    carol.multiplier = 4;
    for (const auto& f : {alice, bob, carol}) Dispatch(Info(f));
    ASSERT_EQ(Ctl("lbwealth").Caption(), "3");
    // Bob's 3 leaves with him; the new smallest value, 4 from 5 and 4, is shown and the badge
    // stays up.
    Dispatch(protocol::BuildPlayerLeft("bob", false, false));
    EXPECT_EQ(Ctl("lbwealth").Caption(), "4");
    EXPECT_TRUE(Ctl("lbwealth").Visible());
}

TEST_F(PlayerMessages, ADepartureWhileStrangersLeaveChangesOnlyTheShuffleDisplay) {
    SeatAll();
    // The time limit is off so the stranger's departure opens no countdown.
    c().shell.g_bTimeLimit = false;
    c().countdowns.shuffleArmed = true;
    c().countdowns.shuffleShowing = true;
    Ctl("LblShuffle").SetVisible(true);
    Ctl("ImgShuffle").SetVisible(true);
    // The keep-alive is stopped so the test can see the departure start it again.
    c().keepAliveTimer->Stop();
    // "zed" holds no seat, so the count is unchanged, yet the shuffle flags and pictures are
    // cleared and the start line is shown.
    Dispatch(protocol::BuildPlayerLeft("zed", false, false));
    EXPECT_FALSE(c().countdowns.shuffleArmed);
    EXPECT_FALSE(c().countdowns.shuffleShowing);
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
    EXPECT_FALSE(Ctl("ImgShuffle").Visible());
    EXPECT_EQ(c().playerCount, 3);
    EXPECT_EQ(Strip(0), std::vector<std::string>{"游戏将在15秒内开始"});
    EXPECT_TRUE(c().keepAliveTimer->IsActive()) << "the keep-alive runs again";
}

struct CountdownCase {
    bool shortCountdown;
    bool hotKeyHidden;
    int seconds;
};

class ReadyCountdown : public PlayerMessages, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(ReadyCountdown, ADepartureInTheTimeLimitOpensTheReadyCountdownThatSendsReady) {
    const auto& cc = GetParam();
    SeatAll();
    ASSERT_TRUE(c().shell.g_bTimeLimit) << "on since the login reply";
    c().shell.hotKeyHidden = cc.hotKeyHidden;
    // A locked start button and a hand in play are set so the test can see the departure free the
    // button and end the hand.
    c().buttonLocked[windows::kStartButton] = true;
    c().tableState.inHand = true;
    Dispatch(protocol::BuildPlayerLeft("carol", false, cc.shortCountdown));

    EXPECT_FALSE(c().shell.g_bTimeLimit);
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
    EXPECT_FALSE(T().inHand);
    EXPECT_TRUE(c().countdowns.nextHandCountdownOn);
    // The countdown is 15 seconds by default, 10 with the short flag and 1 when the hot key is
    // hidden, as the cases set.
    EXPECT_EQ(T().operTimer, cc.seconds);
    auto& number = Ctl("Number");
    EXPECT_EQ(number.Caption(), std::to_string(cc.seconds));
    EXPECT_EQ(number.ForeColor(), 0x000000u);
    EXPECT_TRUE(number.Visible());
    EXPECT_TRUE(Ctl("Time_Oper").Visible());
    const auto& win = c().tableWindow.Win();
    EXPECT_EQ(win.StackIndex(number), static_cast<int>(win.Stacking().size()) - 1);

    // The time limit is used up: a second departure opens nothing.
    c().countdowns.nextHandCountdownOn = false;
    Dispatch(protocol::BuildPlayerLeft("bob", false, false));
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    c().countdowns.nextHandCountdownOn = true;

    // The pump counts the seconds down and declares the player ready once.
    fake.socket.sent.clear();
    // Counts the sent frames whose byte 3 is 16 and whose byte 15 is 1, the ready declaration this
    // test looks for.
    const auto readies = [&] {
        int n = 0;
        for (const auto& bytes : fake.socket.sent) n += bytes[3] == 16 && bytes[15] == 1 ? 1 : 0;
        return n;
    };
    // The test counts 20 ticks per second: one second before the end nothing has been sent, three
    // more seconds send exactly one ready and close the countdown, and further ticks send no
    // second one.
    Tick((cc.seconds - 1) * 20);
    EXPECT_EQ(readies(), 0);
    Tick(3 * 20);
    EXPECT_EQ(readies(), 1);
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    Tick(3 * 20);
    EXPECT_EQ(readies(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadyCountdown,
                         ::testing::Values(CountdownCase{false, false, 15}, CountdownCase{true, false, 10},
                                           CountdownCase{false, true, 1}));

TEST_F(PlayerMessages, ASpectatorSeesNoCountdownAndStopsWatchingWhenSomeoneLeaves) {
    SeatAll();
    c().launch.spectatorMode = true;
    // In spectator mode any departure, even a stranger's, opens no countdown, ends the watching
    // with a dialog and ends the program.
    Dispatch(protocol::BuildPlayerLeft("zed", false, false));
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    EXPECT_FALSE(Ctl("Number").Visible());
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "有用户退出，旁观结束！");
    EXPECT_TRUE(c().ended);
}

// ---- PlayerReady --------------------------------------------------------------------

TEST_F(PlayerMessages, AReadyPlayerGetsTheMarkAndTwoOthersClearTheTable) {
    SeatAll();
    // The table is marked uncleared after seating so that only the ready marks can clear it.
    c().tableState.tableCleared = false;
    Dispatch(protocol::BuildPlayerReady("bob", true));
    EXPECT_TRUE(Ctl("OK", 1).Visible());
    EXPECT_FALSE(Ctl("OK", 2).Visible());
    EXPECT_FALSE(T().tableCleared);

    // A name at no seat, or a not-ready flag, marks nobody.
    Dispatch(protocol::BuildPlayerReady("zed", true));
    Dispatch(protocol::BuildPlayerReady("carol", false));
    EXPECT_FALSE(Ctl("OK", 2).Visible()) << "a stranger or a not-ready message marks nobody";

    // With both other seats marked, carol's ready clears the table.
    Dispatch(protocol::BuildPlayerReady("carol", true));
    EXPECT_TRUE(Ctl("OK", 2).Visible());
    EXPECT_TRUE(T().tableCleared);
}

TEST_F(PlayerMessages, ANotReadyMessageStillClearsATableWhoseOthersAreReady) {
    SeatAll();
    // Both other seats already show the mark, so even a not-ready message leaves the table
    // cleared.
    Ctl("OK", 1).SetVisible(true);
    Ctl("OK", 2).SetVisible(true);
    c().tableState.tableCleared = false;
    Dispatch(protocol::BuildPlayerReady("bob", false));
    EXPECT_TRUE(T().tableCleared);
}

TEST_F(PlayerMessages, ASeatWithoutLabelIsNotMarked) {
    SeatAll();
    // A seat whose name label is blank gets no mark, even from a seated player's ready message.
    Ctl("Nid", 2).SetCaption("");
    Dispatch(protocol::BuildPlayerReady("carol", true));
    EXPECT_FALSE(Ctl("OK", 2).Visible());
}

// ---- ClearSeat ----------------------------------------------------------------------

TEST_F(PlayerMessages, ClearSeatEmptiesOnlyThatSeatAndCountsNothing) {
    SeatAll();
    // ClearSeat empties only seat 2: the count does not change, no message is shown and the table
    // is not cleared.
    messages::ClearSeat(c(), 2);
    EXPECT_EQ(T().custom[2].name, "");
    EXPECT_EQ(Ctl("Nid", 2).Caption(), "");
    EXPECT_EQ(T().custom[1].name, "bob");
    EXPECT_EQ(c().playerCount, 3);
    EXPECT_TRUE(Strip(0).empty());
    EXPECT_FALSE(T().tableCleared);
    messages::ClearSeat(c(), 0);  // the local seat is never cleared this way
    EXPECT_EQ(T().custom[0].name, "alice");
}


}  // namespace
}  // namespace zindle::testing
