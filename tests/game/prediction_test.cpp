// The local player's turn: mode buttons, tile buttons, the tray, OK and Cancel, the call
// packet and the automatic pass, driven through the table window's events and the pump.
#include "game/prediction.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/picture_ids.h"
#include "protocol/builders.h"
#include "protocol/client_messages.h"
#include "protocol/command_ids.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

using platform::EventKind;

// Seat bits, not view seats: Calls() checks this value in the seat byte of every call packet sent,
// and the win-call packet carries it at byte 6.
constexpr std::uint8_t kLocalSeat = 2;  // ViewSeat 0
constexpr std::uint8_t kLeftSeat = 4;   // ViewSeat 1

// ---- SortPrediction ----

struct SortCase {
    std::vector<int> list;
    // How many leading entries SortPrediction may reorder. A count larger than the list stops at
    // its end, and zero leaves the list as given.
    int count;
    std::vector<int> sorted;
};

class SendingOrder : public ::testing::TestWithParam<SortCase> {};

// Kinds 18 to 26 go first in ascending order, then the rest in ascending order. For example, {26,
// 3, 20, 9} becomes {20, 26, 3, 9}: 20 and 26 lead, and 3 and 9 follow.
TEST_P(SendingOrder, DotsFirstThenAscending) {
    auto list = GetParam().list;
    game::SortPrediction(list, GetParam().count);
    EXPECT_EQ(list, GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendingOrder,
    ::testing::Values(SortCase{{26, 3, 20, 9}, 4, {20, 26, 3, 9}},
                      SortCase{{11, 6, 19}, 3, {19, 6, 11}},     // characters 3, bamboo 7, dots 2
                      SortCase{{17, 0, 9}, 3, {0, 9, 17}},       // no dots: plain ascending
                      SortCase{{26, 18, 22}, 3, {18, 22, 26}},   // dots only
                      SortCase{{18, 17}, 2, {18, 17}},           // the first dot and the last character
                      SortCase{{7}, 1, {7}},
                      SortCase{{25, 4, 19, 2}, 2, {25, 4, 19, 2}},  // only the first `count` entries move
                      SortCase{{5, 20, 1}, 9, {20, 1, 5}},          // a count past the list stops at its end
                      SortCase{{5, 20, 1}, 0, {5, 20, 1}}));

// ---- The turn on the table ----

class Turn : public ClientFixture {
protected:
    void SetUp() override {
        StartLoggedIn();
        // The accepted login reply is what puts the pump in the table; every turn test below
        // depends on inTable being true.
        Deliver(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
        ASSERT_TRUE(c().pump.inTable);
        // View seat 0 gets the local seat bit, so results naming kLocalSeat open the turn on this
        // client.
        c().tableState.custom[0].seatBit = kLocalSeat;
    }

    // One packet from the server, dispatched by the pump.
    void Deliver(const protocol::Packet& p) {
        // The count must rise by exactly one. A packet the pump leaves undispatched, or splits,
        // fails here instead of in a later assertion.
        const auto before = c().dispatchedCount;
        Arrive({p});
        // Two pump steps: one receives the packet and one dispatches it.
        Tick(2);
        ASSERT_EQ(c().dispatchedCount, before + 1);
    }

    // The server names the local player for the next turn without a call to show.
    void OpenTurn() {
        protocol::CallResultFields f;
        // Caller and next seat are both local and no kind is set, so no call is shown and the turn
        // opens straight away; canOperate must then be true.
        f.callerSeatBit = kLocalSeat;
        f.nextSeatBit = kLocalSeat;
        Deliver(protocol::BuildCallResult(f));
        ASSERT_TRUE(c().tableState.canOperate);
    }

    void Event(EventKind kind, const char* control, int index) {
        platform::ControlEvent e;
        e.kind = kind;
        e.control = control;
        e.index = index;
        // The event goes through the table window's own handlers, just as a real click would.
        c().tableWindow.Win().Raise(e);
    }
    void ClickOperation(int i) { Event(EventKind::Click, "Operation", i); }
    void ChooseTiles(std::initializer_list<int> kinds) {
        // Tile buttons react to MouseDown, not Click. Clicks are what the tray places (MJ_Image)
        // answer to.
        for (int k : kinds) Event(EventKind::MouseDown, "MJ_Oper", k);
    }

    // The call packets that reached the socket, after letting the pump flush.
    std::vector<protocol::Packet> RawCalls() {
        // Three steps let the pump flush queued packets to the fake socket before it is read.
        Tick(3);
        std::vector<protocol::Packet> calls;
        for (const auto& bytes : fake.socket.sent) {
            // p starts zeroed, so a shorter buffer leaves the rest at 0. A longer buffer is cut to
            // the packet size by the copy_n below.
            protocol::Packet p{};
            std::copy_n(bytes.begin(), std::min(bytes.size(), p.size()), p.begin());
            if (protocol::CommandOf(p) == protocol::cmd::PlayerCall) calls.push_back(p);
        }
        return calls;
    }
    std::vector<protocol::PlayerCallRequest> Calls() {
        std::vector<protocol::PlayerCallRequest> calls;
        for (const auto& p : RawCalls()) {
            EXPECT_EQ(p[protocol::kSeatBitOffset], kLocalSeat);
            calls.push_back(protocol::ReadPlayerCall(p));
        }
        return calls;
    }

    // Index -1 names a control that has no index, such as ImgOperBack or Pic1.
    platform::Control& Ctl(const char* base, int index = -1) { return c().tableWindow.Win().At(base, index); }
    int TrayPicture(int i) { return Ctl("MJ_Image", i).Picture(); }
    static int Face(int kind) { return media::TilePic(media::TileFaceSlot(kind)); }
    bool PanelHidden() {
        // The panel counts as hidden only when the backdrop, the bar, the number, all 6 mode
        // buttons, all 27 tile buttons and all 9 tray places are invisible.
        bool hidden = !Ctl("ImgOperBack").Visible() && !Ctl("ImgOperBar").Visible() && !Ctl("Number").Visible();
        for (int i = 0; i < 6; ++i) hidden = hidden && !Ctl("Operation", i).Visible();
        for (int k = 0; k < 27; ++k) hidden = hidden && !Ctl("MJ_Oper", k).Visible();
        for (int i = 0; i < 9; ++i) hidden = hidden && !Ctl("MJ_Image", i).Visible();
        return hidden;
    }
};

TEST_F(Turn, WinCallSendsTheChosenKindsInSendingOrder) {
    OpenTurn();
    // Operation 3 switches to mode 2 and plays sound 6. Each tile chosen after that plays sound 7.
    ClickOperation(3);
    EXPECT_EQ(c().tableState.predictMode, 2);
    EXPECT_EQ(c().lastSoundId, 6);
    ChooseTiles({26, 3, 20, 9});
    EXPECT_EQ(c().lastSoundId, 7);
    // The tray keeps the order of the clicks.
    const auto& f = c().tableWindow;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Ctl("MJ_Image", i).Visible());
        // Places are 81 pixels apart from 70: place 0 at 70, place 1 at 151, place 3 at 313.
        EXPECT_EQ(Ctl("MJ_Image", i).Geom().left, 70 + i * (30 + 51));
        EXPECT_EQ(Ctl("MJ_Image", i).Geom().top, f.Win().Find("backHu")->Geom().top + 20);
    }
    EXPECT_EQ((std::vector{TrayPicture(0), TrayPicture(1), TrayPicture(2), TrayPicture(3)}),
              (std::vector{Face(26), Face(3), Face(20), Face(9)}));

    // Operation 5 is OK.
    ClickOperation(5);
    const auto calls = RawCalls();
    ASSERT_EQ(calls.size(), 1u);
    protocol::Packet expected{};
    expected[3] = 7;
    expected[6] = kLocalSeat;
    // With the tile codes below, byte 14 holds the count of 4. The codes start at byte 16, four
    // bytes apart, in sending order. Kinds 26, 3, 20 and 9 become 20, 26, 3, 9, so the codes are
    // 0x83, 0x89, 0x24, 0x41. Byte 12 and byte 3 are checked as given.
    expected[12] = 2;
    expected[14] = 4;
    expected[16] = 0x83;
    expected[20] = 0x89;
    expected[24] = 0x24;
    expected[28] = 0x41;
    protocol::Packet sent = calls[0];
    sent[260] = sent[261] = 0;  // the echo tag is the connection's
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(PanelHidden());
    // OK empties the tray (clickCount 0) but keeps the mode, so the next turn starts in mode 2.
    EXPECT_EQ(c().tableState.clickCount, 0);
    EXPECT_EQ(c().tableState.predictMode, 2) << "OK keeps the mode";
}

TEST_F(Turn, TileCallHoldsOneTileAndTheLastChoiceWins) {
    OpenTurn();
    // A fresh turn starts in mode 1, the single-tile call.
    EXPECT_EQ(c().tableState.predictMode, 1);
    ChooseTiles({5, 7});
    // Choosing kind 7 after kind 5 replaces kind 5 rather than adding a place. Kind 7 is sent as
    // 0x28.
    EXPECT_EQ(c().tableState.clickCount, 1);
    EXPECT_EQ(TrayPicture(0), Face(7));
    EXPECT_FALSE(Ctl("MJ_Image", 1).Visible());
    ClickOperation(5);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, protocol::kCallTile);
    EXPECT_EQ(calls[0].tileCodes, std::vector<std::uint8_t>{0x28});
}

TEST_F(Turn, WinCallKeepsEachKindOnceAndAtMostNine) {
    OpenTurn();
    ClickOperation(1);
    // The repeated 4 is taken once. The kinds taken are 4, 0, 1, 2, 3, 5, 6, 7 and 8, which fill
    // all nine places, so 9 is refused.
    ChooseTiles({4, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(c().tableState.clickCount, 9);
    EXPECT_EQ(TrayPicture(0), Face(4));
    EXPECT_EQ(TrayPicture(1), Face(0));
    EXPECT_EQ(TrayPicture(8), Face(8)) << "the tenth kind is not taken";
    ClickOperation(5);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 9);
    // None of these kinds is 18 or above, so sending order is plain ascending: kinds 0 to 8 become
    // 0x21 to 0x29.
    EXPECT_EQ(calls[0].tileCodes,
              (std::vector<std::uint8_t>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29}));
}

TEST_F(Turn, TakingBackTheMiddleTileClosesTheGap) {
    OpenTurn();
    ClickOperation(3);
    ChooseTiles({2, 11, 20});
    // Place 1 holds kind 11. Taking it back moves kind 20 from place 2 down to place 1, at 70 +
    // 81.
    Event(EventKind::Click, "MJ_Image", 1);
    EXPECT_EQ(c().tableState.clickCount, 2);
    EXPECT_EQ(TrayPicture(0), Face(2));
    EXPECT_EQ(TrayPicture(1), Face(20));
    EXPECT_EQ(Ctl("MJ_Image", 1).Geom().left, 70 + 81);
    EXPECT_FALSE(Ctl("MJ_Image", 2).Visible());
    // A place without a chosen tile gives nothing back.
    Event(EventKind::Click, "MJ_Image", 5);
    EXPECT_EQ(c().tableState.clickCount, 2);
    // The kind taken back can be chosen again.
    ChooseTiles({11});
    EXPECT_EQ(c().tableState.clickCount, 3);
    ClickOperation(5);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tileCodes, (std::vector<std::uint8_t>{0x83, 0x23, 0x43}));
}

TEST_F(Turn, AKindAlreadyCalledIsGreyedForTheTileCallOnly) {
    // The player on the left called characters 5 (kind 13), wrongly; then it is our turn.
    protocol::CallResultFields f;
    f.callerSeatBit = kLeftSeat;
    f.kind = protocol::kCallPass;
    f.nextSeatBit = kLocalSeat;
    protocol::CallResultFields wrong;
    wrong.callerSeatBit = kLeftSeat;
    wrong.kind = protocol::kCallTile;
    wrong.tileCodes = {0x45};
    wrong.nextSeatBit = kLeftSeat;
    // The left seat's wrong call of 0x45 (kind 13) comes first. Its result pause must run out
    // before the next result can open our turn.
    Deliver(protocol::BuildCallResult(wrong));
    // Three seconds at 20 steps a second.
    Tick(20 * 3);  // the result pause
    Deliver(protocol::BuildCallResult(f));
    ASSERT_TRUE(c().tableState.canOperate);

    auto& button = Ctl("MJ_Oper", 13);
    EXPECT_EQ(button.Picture(), media::TilePic(media::TileGreyButtonSlot(13)));
    // A greyed button is also disabled. Choosing it changes neither the tray nor the sound.
    EXPECT_FALSE(button.Enabled());
    c().lastSoundId = 0;
    ChooseTiles({13});
    EXPECT_EQ(c().tableState.clickCount, 0);
    EXPECT_EQ(c().lastSoundId, 0);

    // Operation 1 switches to a multi-tile mode, where the called kind is offered again in its
    // normal picture.
    ClickOperation(1);
    EXPECT_EQ(button.Picture(), media::TilePic(media::TileButtonSlot(13)));
    EXPECT_TRUE(button.Enabled());
    ChooseTiles({13});
    EXPECT_EQ(c().tableState.clickCount, 1);

    // Back to the tile call: greyed again, and the selection is dropped.
    ClickOperation(0);
    EXPECT_EQ(button.Picture(), media::TilePic(media::TileGreyButtonSlot(13)));
    EXPECT_FALSE(button.Enabled());
    EXPECT_EQ(c().tableState.clickCount, 0);
    EXPECT_FALSE(Ctl("MJ_Image", 0).Visible());
    EXPECT_EQ(Ctl("Operation", 0).Picture(), media::OperationPic(1));
    EXPECT_EQ(Ctl("Operation", 3).Picture(), media::OperationPic(4));
    EXPECT_FALSE(Ctl("Operation", 0).Enabled());
    EXPECT_TRUE(Ctl("Operation", 1).Enabled());
}

TEST_F(Turn, CancelPassesWithOneAndTheCountdownWithNone) {
    OpenTurn();
    // Operation 4 is Cancel. It sets mode 0, hides the panel and sends a pass with count 1 and a
    // zero tile byte.
    ClickOperation(4);
    EXPECT_EQ(c().tableState.predictMode, 0);
    EXPECT_TRUE(PanelHidden());
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, protocol::kCallPass);
    EXPECT_EQ(calls[0].count, 1);
    EXPECT_EQ(calls[0].tileCodes, std::vector<std::uint8_t>{0}) << "no tile";

    fake.socket.sent.clear();
    OpenTurn();
    // 18 seconds of steps. This covers the countdown plus the step that sees it at zero.
    Tick(20 * 18);  // fifteen seconds and the step that finds the count at 0
    calls = Calls();
    ASSERT_EQ(calls.size(), 1u) << "exactly one automatic pass";
    EXPECT_EQ(calls[0].kind, protocol::kCallPass);
    // The automatic pass has count 0, which tells it apart from Cancel's count of 1.
    EXPECT_EQ(calls[0].count, 0);
    EXPECT_FALSE(c().tableState.canOperate);
    EXPECT_FALSE(Ctl("Operation", 5).Visible());
}

TEST_F(Turn, ATurnGetsOneCallEvenWhenTheCountdownRunsOutAfterIt) {
    OpenTurn();
    ClickOperation(4);
    // Cancel's pass does not close the turn; only the server's answer would. This is why the
    // countdown below could still fire.
    ASSERT_TRUE(c().tableState.canOperate) << "the turn stays open until the server answers";
    Tick(20 * 18);
    EXPECT_EQ(Calls().size(), 1u) << "no automatic pass after the player's own call";
    EXPECT_FALSE(c().tableState.canOperate);
}

TEST_F(Turn, OkWithNothingChosenSendsNothing) {
    OpenTurn();
    ClickOperation(5);
    // OK with an empty tray sends nothing and keeps the button usable.
    EXPECT_TRUE(Ctl("Operation", 5).Enabled());
    EXPECT_TRUE(Ctl("Operation", 5).Visible());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Turn, ASelectionSurvivesAnOkThatCouldNotSend) {
    OpenTurn();
    ClickOperation(3);
    ChooseTiles({26, 3});
    // With inTable false, OK sends nothing and the tray is kept. Once inTable is true again, the
    // same OK sends kinds 26 and 3 as 0x89 and 0x24.
    c().pump.inTable = false;  // the connection is being re-established
    ClickOperation(5);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(TrayPicture(0), Face(26)) << "the tray still shows what was chosen";
    c().pump.inTable = true;
    ClickOperation(5);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tileCodes, (std::vector<std::uint8_t>{0x89, 0x24}));
}

TEST_F(Turn, AClosedTurnTakesNoTilesAndModeButtonsOnlyChangePictures) {
    // Another seat's turn: the buttons show, but the turn is not ours.
    protocol::CallResultFields f;
    f.callerSeatBit = kLocalSeat;
    f.kind = protocol::kCallPass;
    // The result names the left seat as next, so canOperate stays false while the tile buttons
    // still show.
    f.nextSeatBit = kLeftSeat;
    Deliver(protocol::BuildCallResult(f));
    ASSERT_FALSE(c().tableState.canOperate);
    ASSERT_TRUE(Ctl("MJ_Oper", 3).Visible());
    c().lastSoundId = 0;
    ChooseTiles({3});
    EXPECT_EQ(c().lastSoundId, 0);
    EXPECT_EQ(c().tableState.clickCount, 0);
    EXPECT_FALSE(Ctl("MJ_Image", 0).Visible());

    // In a closed turn a mode button still plays sound 6 and changes its picture, but predictMode
    // stays 0 and nothing is sent.
    ClickOperation(3);
    EXPECT_EQ(c().lastSoundId, 6);
    EXPECT_EQ(Ctl("Operation", 1).Picture(), media::OperationPic(3));
    EXPECT_EQ(c().tableState.predictMode, 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Turn, OutsideTheTableTheButtonsDoNothing) {
    OpenTurn();
    c().pump.inTable = false;
    c().lastSoundId = 0;
    // Outside the table Cancel plays no sound and leaves its button enabled. No call is sent, even
    // after inTable returns.
    ClickOperation(4);
    EXPECT_EQ(c().lastSoundId, 0);
    EXPECT_TRUE(Ctl("Operation", 4).Enabled());
    c().pump.inTable = true;
    EXPECT_TRUE(Calls().empty());
}

class Hover : public Turn, public ::testing::WithParamInterface<platform::ScreenSize> {
protected:
    void SetUp() override {
        // The screen size must be set before Turn::SetUp so that the table window is laid out, and
        // scaleY derived, for that size.
        fake.screen.size = GetParam();
        Turn::SetUp();
    }
};

TEST_P(Hover, TheTileUnderTheMouseStandsHigher) {
    OpenTurn();
    const double sy = c().tableWindow.scaleY;
    // Rows of three kinds, 87·sy apart from 400·sy. For kind 22: 22 % 9 = 4, and 4 / 3 = 1, so its
    // top is 400·sy + 87·sy.
    auto resting = [&](int k) { return 400 * sy + ((k % 9) / 3) * (79 * sy + 8 * sy); };
    Event(EventKind::MouseMove, "MJ_Oper", 22);
    // Only the last tile hovered stands 5·sy higher. Moving from 22 to 4 lowers 22 again.
    Event(EventKind::MouseMove, "MJ_Oper", 4);
    for (int k = 0; k < 27; ++k) {
        EXPECT_DOUBLE_EQ(Ctl("MJ_Oper", k).Geom().top, resting(k) - (k == 4 ? 5 * sy : 0)) << k;
    }
    Event(EventKind::MouseMove, "Operation", 4);
    Event(EventKind::MouseMove, "Operation", 5);
    // Moving between mode buttons does not restore the earlier ones. Operations 4 and 5 keep their
    // hover pictures until the mouse reaches Pic1.
    Event(EventKind::MouseMove, "Operation", 2);
    EXPECT_EQ(Ctl("Operation", 4).Picture(), media::OperationPic(6));
    EXPECT_EQ(Ctl("Operation", 5).Picture(), media::OperationPic(9));
    EXPECT_EQ(Ctl("Operation", 2).Picture(), media::OperationPic(5));

    // Moving over Pic1 puts every tile back at rest and gives Operations 4 and 5 their resting
    // pictures.
    Event(EventKind::MouseMove, "Pic1", -1);
    for (int k = 0; k < 27; ++k) EXPECT_DOUBLE_EQ(Ctl("MJ_Oper", k).Geom().top, resting(k)) << k;
    EXPECT_EQ(Ctl("Operation", 4).Picture(), media::OperationPic(7));
    EXPECT_EQ(Ctl("Operation", 5).Picture(), media::OperationPic(10));
}

INSTANTIATE_TEST_SUITE_P(Screens, Hover,
                         ::testing::Values(platform::ScreenSize{1024, 768}, platform::ScreenSize{800, 600}));

}  // namespace
}  // namespace zindle::testing
