// The deal of a hand and the table's status between hands.
#include <gtest/gtest.h>

#include <functional>

#include "media/gif/gif_encoder.h"
#include "media/picture_ids.h"
#include "messages/dispatcher.h"
#include "messages/hand_start_messages.h"
#include "net/lobby_window.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"
#include "ui/exit_dialog.h"

namespace zindle::testing {
namespace {

using protocol::Packet;

// The local player sits on seat bit 4: bit 1 is ViewSeat 1 (left), bit 2 ViewSeat 2 (right).
constexpr std::uint8_t kOwnBit = 4;
// Seat bits of the two other players, as the SetUp records give them.
constexpr std::uint8_t kLeftBit = 1;
constexpr std::uint8_t kRightBit = 2;
// The scale the small 800x600 screen is expected to give; small-table checks multiply designed
// sizes by it, so a 51-pixel tile becomes 39.84375.
constexpr double kSmall = 0.78125;

// Builds a hand start with one draw per seat, in the order given; the thread value is expected
// back in threadIndex, and a seat byte can be swapped for a bad one.
Packet Deal(std::uint8_t tile0, std::uint8_t tile1, std::uint8_t tile2, std::uint32_t thread = 77,
            std::array<std::uint8_t, 3> seats = {kOwnBit, kLeftBit, kRightBit}) {
    return protocol::BuildHandStart({{{seats[0], tile0}, {seats[1], tile1}, {seats[2], tile2}}}, thread);
}

// The deal animation; `density` 2 paints it with twice the pixels each way.
std::vector<std::uint8_t> DealGif(int density = 1) {
    // A two-frame animation of 173 by 82 layout pixels, each dimension multiplied by density, so
    // density 2 yields the 346-pixel-wide fine version.
    media::gif::EncodeOptions o;
    o.canvasWidth = 173 * density;
    o.canvasHeight = 82 * density;
    // The file asks for 0 loops; the deal test expects 3 from the table animation, so the loop
    // count does not come from the file.
    o.loops = 0;
    std::vector<media::gif::EncodeFrame> frames(2);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].width = o.canvasWidth;
        frames[i].height = o.canvasHeight;
        // Each frame is one solid colour, the two different, so the animation has more than one
        // distinct frame.
        frames[i].pixels.assign(static_cast<std::size_t>(o.canvasWidth * o.canvasHeight), i == 0 ? 0xFFFF0000u : 0xFF00FF00u);
        frames[i].delayMs = 100;
    }
    return media::gif::EncodeGif(o, frames);
}

class HandStartTest : public ClientFixture {
protected:
    // small_ and multiplier_ must be set before SetUp runs, so the derived fixtures set them in
    // their constructors.
    void SetUp() override {
        if (small_) fake.screen.size = {800, 600};
        StartLoggedIn();
        // The same bytes the login tests use for an accepted login reply (byte 3 is 18, outcome
        // 1), which brings the client into the table.
        Packet reply{};
        reply[3] = 18;
        reply[15] = 1;
        Deliver(reply);
        // Seats three players on the own, left and right bits; coins of 5000 plus the bit keep
        // them apart, and every record is received from the own seat's side.
        for (auto [name, bit] : {std::pair{"alice", kOwnBit}, std::pair{"bob", kLeftBit}, std::pair{"carol", kRightBit}}) {
            protocol::PlayerInfoFields f;
            f.name = name;
            f.nick = std::string(name) + "昵称";
            f.seatBit = bit;
            f.coins = 5000 + bit;
            f.multiplier = multiplier_;
            Deliver(protocol::BuildPlayerInfo(f, kOwnBit));
        }
        // Cleared so each test sees only the lobby posts and socket writes its own packets cause.
        fake.lobby.posted.clear();
        fake.socket.sent.clear();
    }
    // Through the pump, as the server's packets come: the pump stops itself while a
    // handler waits.
    void Deliver(const Packet& p) {
        // The dispatch count must rise by exactly one, so a packet the pump drops or handles twice
        // fails here.
        const auto before = c().dispatchedCount;
        Arrive({p});
        Tick(2);
        ASSERT_EQ(c().dispatchedCount, before + 1);
    }
    // Runs `probe` once, `ms` after now, while whatever runs then is waiting.
    void At(int ms, std::function<void()> probe) {
        // Only one probe can wait at a time: a second At replaces the unique_ptr and destroys the
        // earlier timer.
        probeTimer_ = fake.scheduler.CreateTimer();
        probeTimer_->SetInterval(ms);
        probeTimer_->onTimeout = [this, probe = std::move(probe)] {
            // Stops itself before running the probe so it fires once even if the probe takes long.
            probeTimer_->Stop();
            probe();
        };
        probeTimer_->Start();
    }
    // Index -1 is the default for controls that have no index.
    platform::Control& Ctl(const std::string& base, int i = -1) { return c().tableWindow.Win().At(base, i); }
    const game::TableState& T() { return c().tableState; }

    bool small_ = false;
    std::uint32_t multiplier_ = 0;
    std::unique_ptr<platform::Timer> probeTimer_;
};

// ---- HandStart ----------------------------------------------------------------------

TEST_F(HandStartTest, TheDealShowsEachDrawWithTheAnimationOverTheLastOneAndKeepsTheHand) {
    fake.resources.items[{"GIF", messages::kDealAnimation}] = DealGif();
    // Each flag starts opposite to what the deal leaves, so every check after the deal shows the
    // handler set it.
    c().shell.g_bTimeLimit = false;
    c().tableState.settling = true;
    c().buttonLocked[windows::kStartButton] = false;
    // The handler is expected to copy this caption into startCash[1].
    Ctl("Cash", 1).SetCaption("4321金币");

    struct Seen {
        bool tilesShown = false;
        std::array<int, 3> faces{};
        bool resultShown = false;
    };
    // Probed at 1.5 s, inside the deal's waits, since Deliver returns only after the deal has
    // finished.
    Seen atOneAndAHalf;
    At(1500, [&] {
        atOneAndAHalf.tilesShown = true;
        for (int s = 0; s < 3; ++s) {
            atOneAndAHalf.tilesShown = atOneAndAHalf.tilesShown && Ctl("MJ_Image", s).Visible();
            atOneAndAHalf.faces[static_cast<std::size_t>(s)] = Ctl("MJ_Image", s).Picture();
        }
        atOneAndAHalf.resultShown = c().tableAnimation.Visible();
    });
    const auto start = fake.clock.now;
    Deliver(Deal(0x21, 0x49, 0x89, 0x01020304));
    // The deal waits at least 1000 + 70 + 2000 = 3070 ms of fake time before Deliver returns.
    EXPECT_GE(fake.clock.now - start, 3070) << "one second, 70 ms and two seconds of deal";

    EXPECT_TRUE(atOneAndAHalf.tilesShown);
    // Per these expectations the codes 0x21, 0x49 and 0x89 show faces 0, 17 and 26.
    EXPECT_EQ(atOneAndAHalf.faces[0], media::TilePic(media::TileFaceSlot(0)));
    EXPECT_EQ(atOneAndAHalf.faces[1], media::TilePic(media::TileFaceSlot(17)));
    EXPECT_EQ(atOneAndAHalf.faces[2], media::TilePic(media::TileFaceSlot(26)));
    EXPECT_TRUE(atOneAndAHalf.resultShown);

    // The animation stays over the player of the last draw (the right seat).
    const auto& g = c().tableAnimation.Picture().Geom();
    // Left is the result image's left plus a fifth of the animation width: imgDefen 2's left plus
    // 34.6 at full size.
    EXPECT_DOUBLE_EQ(g.left, Ctl("imgDefen", 2).Geom().left + 0.2 * 173);
    // Side seats put the animation at top 90; the parameterised test below expects 570 when it
    // sits over seat 0.
    EXPECT_DOUBLE_EQ(g.top, 90);
    EXPECT_EQ(g.width, 173);
    EXPECT_EQ(g.height, 82);
    EXPECT_GT(c().tableAnimation.FrameCount(), 1);
    EXPECT_EQ(c().tableAnimation.Loops(), 3);

    // When the deal ends the draws are put away and the hidden hand shows as 13 backs.
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(Ctl("MJ_Image", s).Visible());
    EXPECT_TRUE(Ctl("backHu").Visible());
    EXPECT_TRUE(Ctl("backCai").Visible());
    for (int i = 0; i < 13; ++i) {
        EXPECT_TRUE(Ctl("MJ_Cai", i).Visible());
        EXPECT_EQ(Ctl("MJ_Cai", i).Picture(), media::TilePic(media::kTileBackSlot));
    }
    // Every seat starts the hand at a score of 100.
    EXPECT_EQ(Ctl("LabFen", 0).Caption(), "100");
    EXPECT_EQ(Ctl("LabFen", 1).Caption(), "得分：100");
    for (const auto& seat : T().custom) EXPECT_EQ(seat.score, 100);
    EXPECT_EQ(T().startCash[1], "4321金币");
    EXPECT_EQ(T().strWealthMutiple, "1");
    EXPECT_EQ(c().threadIndex, 0x01020304u);
    EXPECT_TRUE(T().inHand);
    EXPECT_TRUE(T().tableCleared);
    EXPECT_FALSE(T().settling);
    EXPECT_TRUE(c().shell.g_bTimeLimit);
    // The start button stays locked until the settlement unlocks it, as the hand-over tests check.
    EXPECT_TRUE(c().buttonLocked[windows::kStartButton]) << "the start button waits for the settlement";
    EXPECT_FALSE(c().keepAliveTimer->IsActive());
    // The lobby gets exactly one post, HandStarted.
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{net::lobbymsg::HandStarted});
}

struct DrawCase {
    const char* name;
    std::array<std::uint8_t, 3> tiles;
    // Which seat the animation should end up over.
    int resultSeat;  // -1: the animation is not moved
};

class Draws : public HandStartTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(Draws, AnInvalidTileShowsTheUnknownTileAndLeavesTheAnimationWhereItWas) {
    const auto& dc = GetParam();
    // Parks the animation at a known place so "not moved" can be told apart.
    c().tableAnimation.Move(5, 6);
    std::array<int, 3> faces{};
    At(1500, [&] {
        for (int s = 0; s < 3; ++s) faces[static_cast<std::size_t>(s)] = Ctl("MJ_Image", s).Picture();
    });
    Deliver(Deal(dc.tiles[0], dc.tiles[1], dc.tiles[2]));
    for (int s = 0; s < 3; ++s) {
        // The expected face comes from game::TileKindOf; a code with no kind must show the unknown
        // tile.
        const auto kind = game::TileKindOf(dc.tiles[static_cast<std::size_t>(s)]);
        const int slot = kind ? media::TileFaceSlot(*kind) : media::kUnknownTileSlot;
        EXPECT_EQ(faces[static_cast<std::size_t>(s)], media::TilePic(slot)) << "seat " << s;
    }
    const auto& g = c().tableAnimation.Picture().Geom();
    // No valid draw in the case, so the animation keeps the place it was parked at.
    if (dc.resultSeat < 0) {
        EXPECT_EQ(g.left, 5);
        EXPECT_EQ(g.top, 6);
    } else {
        EXPECT_DOUBLE_EQ(g.left, Ctl("imgDefen", dc.resultSeat).Geom().left + 0.2 * g.width);
        // Seat 0 is the own seat; the animation sits at 570 there and at 90 over either side seat.
        EXPECT_EQ(g.top, dc.resultSeat == 0 ? 570 : 90);
    }
    EXPECT_TRUE(T().inHand);
}

// The animation follows the last valid draw: an invalid right-seat draw puts it over seat 1, only
// seat 0 valid puts it over seat 0, and no valid draw leaves it where it was.
INSTANTIATE_TEST_SUITE_P(Cases, Draws,
                         ::testing::Values(DrawCase{"last_invalid", {0x21, 0x45, 0x2A}, 1},
                                           DrawCase{"only_first_valid", {0x81, 0x00, 0x91}, 0},
                                           DrawCase{"none_valid", {0x1F, 0x40, 0xFF}, -1}),
                         [](const ::testing::TestParamInfo<DrawCase>& p) { return std::string(p.param.name); });

class SmallTableDeal : public HandStartTest {
protected:
    // Set here because the fixture constructor runs before SetUp reads small_.
    SmallTableDeal() { small_ = true; }
};

TEST_F(SmallTableDeal, DrawPlacesAndTheAnimationAreScaled) {
    fake.resources.items[{"GIF", messages::kDealAnimation}] = DealGif();
    std::array<platform::Geometry, 3> places{};
    At(1500, [&] {
        for (int s = 0; s < 3; ++s) places[static_cast<std::size_t>(s)] = Ctl("MJ_Image", s).Geom();
    });
    Deliver(Deal(0x21, 0x22, 0x23));
    // Full-size places scaled by kSmall; the own seat's 480, 550 becomes 375, 429.6875.
    const double designed[3][2] = {{480, 550}, {120, 300}, {880, 300}};
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_DOUBLE_EQ(places[s].left, designed[s][0] * kSmall);
        EXPECT_DOUBLE_EQ(places[s].top, designed[s][1] * kSmall);
        EXPECT_DOUBLE_EQ(places[s].width, 51 * kSmall);
        EXPECT_DOUBLE_EQ(places[s].height, 79 * kSmall);
    }
    const auto& g = c().tableAnimation.Picture().Geom();
    // Compared within half a pixel because the scaled animation size need not be a whole number.
    EXPECT_NEAR(g.width, 173 * kSmall, 0.5);
    EXPECT_NEAR(g.height, 82 * kSmall, 0.5);
    EXPECT_DOUBLE_EQ(g.top, 90 * kSmall);
}

// On a screen of two pixels per layout pixel the deal plays the fine animation, laid out
// as the designed one; at one pixel per layout pixel the fine set is not even read.
TEST_F(SmallTableDeal, TheDealAnimationComesFromTheSetForTheScreensPixelRatio) {
    fake.resources.items[{"GIF", messages::kDealAnimation}] = DealGif();
    fake.resources.fineItems[{"GIF", messages::kDealAnimation}] = DealGif(2);
    // Runs the same deal at both ratios; the fine read counter is reset each time so only the
    // current deal's reads count.
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        fake.screen.pixelRatio = ratio;
        fake.resources.fineReads = 0;
        // While the deal plays.
        platform::Geometry g;
        int actualWidth = 0;
        // Copied out inside the probe, since the live picture may not be found once the deal ends.
        media::LivePicture live;
        At(1500, [&] {
            g = c().tableAnimation.Picture().Geom();
            actualWidth = c().tableAnimation.ActualWidth();
            if (const auto* p = c().livePictures.Find(c().tableAnimation.LivePictureId())) live = *p;
        });
        Deliver(Deal(0x21, 0x22, 0x23));
        EXPECT_NEAR(g.width, 173 * kSmall, 0.5);
        EXPECT_NEAR(g.height, 82 * kSmall, 0.5);
        // The layout width stays 173 at either ratio; only the decoded bitmap doubles to 346 at
        // ratio 2, and its draw width is still the scaled 173.
        EXPECT_EQ(actualWidth, 173);
        EXPECT_EQ(live.width, ratio > 1 ? 346 : 173);
        EXPECT_NEAR(live.drawWidth, 173 * kSmall, 0.5);
        // At ratio 1 the fine resource is never read; at ratio 2 it is read exactly once.
        EXPECT_EQ(fake.resources.fineReads, ratio > 1 ? 1 : 0);
    }
}

// At full size the left seat's place is the designed 120, 300 and 51 by 79, with no scaling.
TEST_F(HandStartTest, TheDrawPlacesAtFullSize) {
    std::array<platform::Geometry, 3> places{};
    At(500, [&] {
        for (int s = 0; s < 3; ++s) places[static_cast<std::size_t>(s)] = Ctl("MJ_Image", s).Geom();
    });
    Deliver(Deal(0x21, 0x22, 0x23));
    EXPECT_EQ(places[1].left, 120);
    EXPECT_EQ(places[1].top, 300);
    EXPECT_EQ(places[1].width, 51);
    EXPECT_EQ(places[1].height, 79);
}

TEST_F(HandStartTest, ADrawNamingNoSeatIgnoresTheHandStart) {
    // Zero names no seat, 0x03 names two, 0x08 is a bit above the three seats; each must make the
    // whole hand start ignored.
    for (const std::uint8_t bad : {std::uint8_t{0x00}, std::uint8_t{0x03}, std::uint8_t{0x08}}) {
        Deliver(Deal(0x21, 0x22, 0x23, 9, {kOwnBit, bad, kRightBit}));
        EXPECT_FALSE(T().inHand);
        EXPECT_EQ(c().threadIndex, 0u);
        // Nothing went to the lobby, so no HandStarted is posted for a rejected deal.
        EXPECT_TRUE(fake.lobby.posted.empty());
        EXPECT_FALSE(Ctl("MJ_Cai", 0).Visible());
    }
}

TEST_F(HandStartTest, LeavingDuringTheDealEndsIt) {
    // The lobby's NoHand arrives 500 ms in, while the deal is still waiting.
    At(500, [&] { fake.lobby.Send(net::lobbymsg::NoHand); });
    Deliver(Deal(0x21, 0x22, 0x23, 55));
    // The program keeps running; only the deal and its hand are dropped.
    EXPECT_FALSE(c().ended);
    EXPECT_FALSE(T().inHand);
    // threadIndex is set back to 0 even though the packet carried 55.
    EXPECT_EQ(c().threadIndex, 0u) << "the hand left behind is not the one to come back to";
    EXPECT_FALSE(Ctl("backHu").Visible());
    EXPECT_FALSE(c().tableAnimation.Visible());
}

TEST_F(HandStartTest, AnExitDialogOpenedBetweenHandsClosesWhenTheHandIsDealt) {
    auto& dialog = c().exitDialog;
    ui::ToggleExitDialog(c());
    ASSERT_TRUE(dialog.Win().Visible());
    // Opened between hands it shows the between-hands picture, which the deal makes out of date.
    ASSERT_EQ(dialog.background.Picture(), dialog.betweenHands.Picture());
    Deliver(Deal(0x21, 0x22, 0x23));
    EXPECT_FALSE(dialog.Win().Visible()) << "its picture said no hand was under way";
    // Opened again, it warns of the hand in progress.
    ui::ToggleExitDialog(c());
    // Reopened during the hand it picks the during-hand picture.
    EXPECT_EQ(dialog.background.Picture(), dialog.duringHand.Picture());
}

class WealthyDeal : public HandStartTest {
protected:
    WealthyDeal() { multiplier_ = 3; }
};

// The multiplier text comes from the seat records, which this fixture gives a multiplier of 3.
TEST_F(WealthyDeal, TheHandKeepsTheTableMultiplierText) {
    Deliver(Deal(0x21, 0x22, 0x23));
    EXPECT_EQ(T().strWealthMutiple, "3");
}

// ---- TableStatus --------------------------------------------------------------------

TEST_F(HandStartTest, TheFirstStatusAfterTheTimeLimitArmsAndShowsTheReseating) {
    // SetUp leaves the time limit set; the first table status uses it up.
    ASSERT_TRUE(c().shell.g_bTimeLimit);
    Deliver(protocol::BuildTableStatus(true, true, 0));
    auto& cd = c().countdowns;
    EXPECT_FALSE(c().shell.g_bTimeLimit);
    EXPECT_TRUE(cd.shuffleRequested);
    EXPECT_TRUE(cd.shuffleArmed);
    EXPECT_TRUE(cd.shuffleShowing);
    EXPECT_EQ(cd.shuffleStep, 0);
    EXPECT_TRUE(Ctl("ImgShuffle").Visible());
    EXPECT_TRUE(Ctl("LblShuffle").Visible());
    EXPECT_EQ(Ctl("LblShuffle").Caption(), "正在随机换座中..");
    const auto& win = c().tableWindow.Win();
    // The label must sit last in the stacking order, above every other control.
    EXPECT_EQ(win.StackIndex(Ctl("LblShuffle")), static_cast<int>(win.Stacking().size()) - 1);

    // A second status after the same hand start leaves the flags alone.
    cd.shuffleRequested = cd.shuffleArmed = cd.shuffleShowing = false;
    Ctl("LblShuffle").SetVisible(false);
    Deliver(protocol::BuildTableStatus(true, true, 0));
    EXPECT_FALSE(cd.shuffleRequested);
    EXPECT_FALSE(cd.shuffleArmed);
    EXPECT_FALSE(cd.shuffleShowing);
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
}

// A status without reseating arms the shuffle but neither requests nor shows it.
TEST_F(HandStartTest, AStatusWithoutReseatingOnlyArms) {
    Deliver(protocol::BuildTableStatus(false, false, 0));
    EXPECT_FALSE(c().countdowns.shuffleRequested);
    EXPECT_TRUE(c().countdowns.shuffleArmed);
    EXPECT_FALSE(c().countdowns.shuffleShowing);
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
}

TEST_F(HandStartTest, ASpectatorOnlyUsesUpTheTimeLimit) {
    // A spectator's status consumes the time limit and does nothing else.
    c().launch.spectatorMode = true;
    Deliver(protocol::BuildTableStatus(true, true, 0));
    EXPECT_FALSE(c().shell.g_bTimeLimit);
    EXPECT_FALSE(c().countdowns.shuffleRequested);
    EXPECT_FALSE(c().countdowns.shuffleArmed);
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
}

TEST_F(HandStartTest, FormsOneAndTwoCarryNothing) {
    // Built from an out-of-coins packet with the form byte overwritten and reseating set; the
    // checks below show neither form changes anything.
    for (const std::uint8_t form : {std::uint8_t{1}, std::uint8_t{2}}) {
        Packet p = protocol::BuildOutOfCoins(kOwnBit, 0);
        p[protocol::table_status::kForm] = form;
        p[protocol::table_status::kShuffle] = 1;
        Deliver(p);
        EXPECT_TRUE(c().shell.g_bTimeLimit);
        EXPECT_FALSE(c().countdowns.shuffleArmed);
        EXPECT_FALSE(c().leftTable);
        EXPECT_EQ(T().custom[1].name, "bob");
    }
}

struct BadgeCase {
    const char* name;
    std::uint32_t seatMultiplier;  // carried by the players' records
    std::uint32_t statusMultiplier;
    bool shuffleNow;
    bool small;
    bool shown;
    double fontSize;
};

class Badge : public HandStartTest, public ::testing::WithParamInterface<BadgeCase> {
protected:
    // Both values are read in SetUp, so they are set from the parameter in the constructor.
    Badge() {
        small_ = GetParam().small;
        multiplier_ = GetParam().seatMultiplier;
    }
};

// The badge shows only when the seat records carry a multiplier and no reseating is under way; it
// then shows the status packet's value, not the seat one.
TEST_P(Badge, TheStatusMultiplierShowsOnlyOnATableThatHasOne) {
    const auto& bc = GetParam();
    Deliver(protocol::BuildTableStatus(false, bc.shuffleNow, bc.statusMultiplier));
    EXPECT_EQ(Ctl("lbwealth").Visible(), bc.shown);
    EXPECT_EQ(Ctl("Imgwealth").Visible(), bc.shown);
    if (bc.shown) {
        EXPECT_EQ(T().isWealthMutiple, static_cast<std::int32_t>(bc.statusMultiplier));
        EXPECT_EQ(Ctl("lbwealth").Caption(), std::to_string(bc.statusMultiplier));
        EXPECT_EQ(Ctl("lbwealth").FontSize(), bc.fontSize);
    }
}

// Font sizes by width: one digit 16, three digits 12, three digits on the small table 11.
INSTANTIATE_TEST_SUITE_P(Cases, Badge,
                         ::testing::Values(BadgeCase{"no_multiplier_yet", 0, 7, false, false, false, 0},
                                           BadgeCase{"table_multiplier", 5, 7, false, false, true, 16},
                                           BadgeCase{"reseating_now", 5, 7, true, false, false, 0},
                                           BadgeCase{"three_digits_small", 5, 250, false, true, true, 11},
                                           BadgeCase{"three_digits", 5, 100, false, false, true, 12}),
                         [](const ::testing::TestParamInfo<BadgeCase>& p) { return std::string(p.param.name); });

struct CoinsCase {
    const char* name;
    std::uint8_t changeRoomBits;
    const char* text;
};

class LocalOutOfCoins : public HandStartTest, public ::testing::WithParamInterface<CoinsCase> {};

// Starts in a hand with the countdown and keep-alive running, so the checks show leaving stops all
// of them.
TEST_P(LocalOutOfCoins, TheLocalPlayerLeavesTheTable) {
    const auto& cc = GetParam();
    c().tableState.inHand = true;
    c().countdowns.nextHandCountdownOn = true;
    c().keepAliveTimer->Start();
    // Both the own and left seats run out; the second field picks the message, which differs as
    // the own bit is or is not set there.
    Deliver(protocol::BuildOutOfCoins(kOwnBit | kLeftBit, cc.changeRoomBits));

    auto& dialog = c().leaveNotice.Win();
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.At("Label1").Caption(), cc.text);
    EXPECT_TRUE(c().leftTable);
    // Leaving empties the other seats as well, so the player count falls to 0.
    EXPECT_EQ(T().custom[1].name, "");
    EXPECT_EQ(T().custom[2].name, "");
    EXPECT_EQ(Ctl("Nid", 2).Caption(), "");
    EXPECT_EQ(c().playerCount, 0);
    EXPECT_FALSE(T().inHand);
    EXPECT_FALSE(T().tableCleared);
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    EXPECT_FALSE(c().pump.Disconnect_Flag);
    EXPECT_FALSE(c().keepAliveTimer->IsActive());
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    // A table left for lack of coins cannot be rejoined, though the program keeps running.
    EXPECT_FALSE(c().canRejoin);
    EXPECT_FALSE(c().ended);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalOutOfCoins,
                         ::testing::Values(CoinsCase{"change_room", kOwnBit, "您的金币不够，请更换房间或充值后继续游戏！"},
                                           CoinsCase{"allowance", kLeftBit, "您的金币不够，请领取低保或充值后继续游戏！"}),
                         [](const ::testing::TestParamInfo<CoinsCase>& p) { return std::string(p.param.name); });

// Starts in a hand with reseating armed and shown, which another player running out is expected to
// cancel.
TEST_F(HandStartTest, OthersOutOfCoinsAreAnnouncedAndLeaveLater) {
    c().tableState.inHand = true;
    c().tableState.tableCleared = true;
    c().countdowns.shuffleArmed = c().countdowns.shuffleShowing = true;
    Ctl("LblShuffle").SetVisible(true);
    Deliver(protocol::BuildOutOfCoins(kRightBit, 0));
    EXPECT_EQ(Ctl("Sysmsg", 0).Lines(), std::vector<std::string>{"玩家carol昵称金币不够，退出游戏！"});
    EXPECT_FALSE(T().inHand);
    EXPECT_FALSE(T().tableCleared);
    EXPECT_FALSE(c().countdowns.shuffleArmed);
    EXPECT_FALSE(c().countdowns.shuffleShowing);
    EXPECT_FALSE(Ctl("LblShuffle").Visible());
    // The seat keeps its name here; a later departure message empties it.
    EXPECT_EQ(T().custom[2].name, "carol") << "the departure message empties the seat";
    EXPECT_FALSE(c().leftTable);
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
}

TEST_F(HandStartTest, ASpectatorStopsWatchingWhenAPlayerRunsOutOfCoins) {
    c().launch.spectatorMode = true;
    // A spectator gets one dialog and the program ends when any player runs out of coins.
    Deliver(protocol::BuildOutOfCoins(kLeftBit, 0));
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "有用户退出，旁观结束！");
    EXPECT_TRUE(c().ended);
}

struct DamagedNoticeCase {
    const char* name;
    std::uint8_t leavingBits;
    bool spectator;
};

class DamagedOutOfCoins : public HandStartTest, public ::testing::WithParamInterface<DamagedNoticeCase> {};

// A notice whose set of seats names nobody or holds a bit that is no seat is ignored:
// neither the local player nor a spectator leaves on it, and the reseating stays armed.
TEST_P(DamagedOutOfCoins, IsIgnored) {
    const auto& dc = GetParam();
    c().launch.spectatorMode = dc.spectator;
    c().tableState.inHand = true;
    c().countdowns.shuffleArmed = true;
    // Snapshot of the status lines, so the check can show no announcement was added.
    const auto lines = Ctl("Sysmsg", 0).Lines();
    Packet p = protocol::BuildOutOfCoins(0, kOwnBit);
    p[protocol::table_status::kLeavingSeats] = dc.leavingBits;  // the builder writes seat bits only
    Deliver(p);
    EXPECT_FALSE(c().ended);
    EXPECT_FALSE(c().leftTable);
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kConnected);
    EXPECT_EQ(T().custom[1].name, "bob");
    EXPECT_EQ(c().playerCount, 3);
    EXPECT_TRUE(T().inHand);
    EXPECT_TRUE(c().countdowns.shuffleArmed);
    EXPECT_EQ(Ctl("Sysmsg", 0).Lines(), lines);
}

// Even with the own seat among the bits, an extra bit 8 makes the whole notice ignored.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedOutOfCoins,
                         ::testing::Values(DamagedNoticeCase{"own_seat_and_bit_8", kOwnBit | 0x08, false},
                                           DamagedNoticeCase{"bit_8_alone", 0x08, false},
                                           DamagedNoticeCase{"nobody_to_a_spectator", 0x00, true},
                                           DamagedNoticeCase{"bit_8_to_a_spectator", kLeftBit | 0x08, true}),
                         [](const ::testing::TestParamInfo<DamagedNoticeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zindle::testing
