// The call result: the call on the table with its sound and animation, scores, awards,
// greyed kinds and the hand-over of the turn, with the countdowns the pump runs after it.
#include "messages/call_result.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "media/gif/gif_encoder.h"
#include "media/picture_ids.h"
#include "messages/dispatcher.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"
#include "windows/table_window.h"

namespace zindle::testing {
namespace {

namespace cr = protocol::call_result;

// kSeatBits is indexed by view seat, so kSeatBits[1] is the left player's bit 4; the fixture and
// the parameterized cases use it to turn a view seat into the seat bit a packet carries.
constexpr std::uint8_t kLocalSeat = 2;  // ViewSeat 0
constexpr std::uint8_t kLeftSeat = 4;   // ViewSeat 1
constexpr std::uint8_t kRightSeat = 1;  // ViewSeat 2
constexpr std::uint8_t kSeatBits[] = {kLocalSeat, kLeftSeat, kRightSeat};

// The animations the call results play. Each test picture is 100 narrower than its id,
// so a player's canvas tells which one it holds.
constexpr int kAnimations[] = {142, 143, 144, 145, 147, 156};
// For example, animation 144 is registered as a 44-pixel-wide picture, so ActualWidth() ==
// CanvasWidthOf(144) proves that player loaded 144 and no other.
int CanvasWidthOf(int id) { return id - 100; }

// `density` 2 paints the picture with twice the pixels each way, as the fine set holds it.
std::vector<std::uint8_t> TwoFrames(int width, int density = 1) {
    // Two frames, red then green, of one second each; at density 2 a 44-wide picture becomes
    // 88x20, and the pixel count 44*10*2*2 = 1760 matches 88*20.
    std::vector<media::gif::EncodeFrame> frames(2);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].width = width * density;
        frames[i].height = 10 * density;
        frames[i].pixels.assign(static_cast<std::size_t>(width * 10 * density * density),
                                0xFF000000u | (i == 0 ? 0xFF0000u : 0x00FF00u));
        frames[i].delayMs = 1000;
    }
    return media::gif::EncodeGif({}, frames);
}

// Puts a logged-in client at the table, with the three seat bits placed in view-seat order and the
// GIF animations supplied as resources.
class CallResults : public ClientFixture {
protected:
    void SetUp() override {
        // Registered before StartLoggedIn, so each animation is already among the resources
        // whenever the client reads it.
        for (int id : kAnimations) fake.resources.items[{"GIF", id}] = TwoFrames(CanvasWidthOf(id));
        StartLoggedIn();
        Deliver(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
        // The accepted login reply is what has to leave the pump in the table; every test below
        // depends on it.
        ASSERT_TRUE(c().pump.inTable);
        // The handler finds a view seat through these seat bits, so a packet naming bit 4 lands on
        // view seat 1 as the tests expect.
        for (int s = 0; s < 3; ++s) c().tableState.custom[static_cast<std::size_t>(s)].seatBit = kSeatBits[s];
        // Cleared so that a test can check that no sound played: the malformed and caller-less
        // cases expect 0 here.
        c().lastSoundId = 0;
    }

    // One packet through the pump.
    void Deliver(const protocol::Packet& p) {
        // Counting dispatched packets checks that the two ticks ran exactly one handler, and no
        // more or fewer.
        const auto before = c().dispatchedCount;
        Arrive({p});
        Tick(2);
        ASSERT_EQ(c().dispatchedCount, before + 1);
    }
    // The handler alone, as the pump runs it (its timer stopped meanwhile), so that the
    // countdown steps of the tick do not blur what the handler itself did.
    void Dispatch(const protocol::Packet& p) {
        // Stopped so that no countdown step runs while the handler does; the pump's countdowns
        // would otherwise change timers the test is reading.
        c().pumpTimer->Stop();
        client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
        c().pumpTimer->Start();
    }
    // The pump runs 20 ticks per second, so 3.5 s is 70 ticks and 1.5 s is 30; fractions of a tick
    // are truncated.
    void Seconds(double s) { Tick(static_cast<int>(s * 20)); }

    // An index of -1 names a single control, such as "award" or "Number", rather than one element
    // of an array.
    platform::Control& Ctl(const char* base, int index = -1) { return c().tableWindow.Win().At(base, index); }
    int Stack(const platform::Control& ctl) { return c().tableWindow.Win().StackIndex(ctl); }
    static int Face(int kind) { return media::TilePic(media::TileFaceSlot(kind)); }

    // A right or wrong single-tile call passing the turn to the left seat unless told otherwise;
    // count, firstPlace, score and award stay for each test to set.
    static protocol::CallResultFields TileCall(std::uint8_t caller, std::uint8_t code, bool right,
                                               std::uint8_t next = kLeftSeat) {
        protocol::CallResultFields f;
        f.callerSeatBit = caller;
        f.kind = protocol::kCallTile;
        f.right = right;
        f.tileCodes = {code};
        f.nextSeatBit = next;
        return f;
    }
};

// One caller's view seat and sex, whether the call was right, and the animation id and sound id
// expected from them.
struct OutcomeCase {
    int seat;
    std::uint8_t usex;
    bool right;
    int animation;
    int sound;
};

class Outcomes : public CallResults, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, TileCallPlaysTheAnimationOfTheCallersSexAndOutcome) {
    const auto& o = GetParam();
    // The sex is read from the caller's view seat, so it goes into Detail at that index and not at
    // the seat bit.
    c().tableState.Detail[static_cast<std::size_t>(o.seat)].usex = o.usex;
    auto f = TileCall(kSeatBits[o.seat], 0x47, o.right);
    f.count = 1;
    f.firstPlace = 1;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_EQ(c().lastSoundId, o.sound);
    auto& result = c().tableAnimation;
    EXPECT_EQ(result.ActualWidth(), CanvasWidthOf(o.animation));
    EXPECT_TRUE(result.Visible());
    EXPECT_EQ(result.Action(), 1) << "playing";
    EXPECT_EQ(result.Loops(), 1);
    EXPECT_EQ(result.Stretch(), 4);
    // Every outcome plays at the same fixed point, 420,90, whatever the caller's seat.
    EXPECT_EQ(result.Picture().Geom().left, 420);
    EXPECT_EQ(result.Picture().Geom().top, 90);
    // The animation's picture must sit last in the stacking, above every other control on the
    // table.
    EXPECT_EQ(Stack(result.Picture()), static_cast<int>(c().tableWindow.Win().Stacking().size()) - 1);
}

// A right call plays 144 for usex 1 and 143 otherwise; a wrong call plays 142 for usex 1 and 145
// otherwise. The sound depends only on the outcome: 2 for right, 4 for wrong.
INSTANTIATE_TEST_SUITE_P(Cases, Outcomes,
                         ::testing::Values(OutcomeCase{1, 1, true, 144, 2}, OutcomeCase{2, 0, true, 143, 2},
                                           OutcomeCase{0, 1, false, 142, 4}, OutcomeCase{1, 0, false, 145, 4},
                                           OutcomeCase{2, 2, true, 143, 2}));  // only 1 picks the male pictures

TEST_F(CallResults, RightTileCallShowsThePlacesAndTheNewScore) {
    // Every place starts as a tile back, so the check below can tell which places the call turned
    // face up.
    for (int i = 0; i < 13; ++i) Ctl("MJ_Cai", i).SetPicture(media::TilePic(media::kTileBackSlot));
    auto f = TileCall(kLeftSeat, 0x47, true);  // characters 7, kind 15
    f.count = 2;
    // Places count from 1: firstPlace 5 with count 2 turns places 5 and 6, which are MJ_Cai 4 and
    // 5.
    f.firstPlace = 5;
    f.score = 130;
    Dispatch(protocol::BuildCallResult(f));

    for (int i = 0; i < 13; ++i) {
        // The kind follows from the code as suit times nine plus rank minus one: 0x47 has suit
        // 0x40 (index 1) and rank 7, giving 9 + 6 = 15.
        EXPECT_EQ(Ctl("MJ_Cai", i).Picture(), i == 4 || i == 5 ? Face(15) : media::TilePic(media::kTileBackSlot)) << i;
    }
    EXPECT_EQ(c().tableState.custom[1].score, 130);
    // A plate of another seat shows the score after the prefix; the local plate below shows the
    // number alone.
    EXPECT_EQ(Ctl("LabFen", 1).Caption(), "得分：130");
    auto& shown = Ctl("MJ_Image", 0);
    EXPECT_TRUE(shown.Visible());
    EXPECT_EQ(shown.Picture(), Face(15));
    EXPECT_EQ(shown.Geom().left, 70);
    // The called tile is laid out at x 70, 20 below the top of backHu.
    EXPECT_EQ(shown.Geom().top, Ctl("backHu").Geom().top + 20);
    // calledKinds counts the calls made on each kind; 288 below shows what a nonzero count does to
    // that kind's button.
    EXPECT_EQ(c().tableState.calledKinds[15], 1);
    EXPECT_TRUE(c().countdowns.resultPause);
    // A right tile call opens a two-second result pause; a win call opens three, as 325 checks.
    EXPECT_EQ(c().countdowns.resultSeconds, 2);

    // The local player's plate shows the number alone.
    auto mine = TileCall(kLocalSeat, 0x21, true);
    mine.count = 1;
    mine.firstPlace = 1;
    mine.score = 140;
    Dispatch(protocol::BuildCallResult(mine));
    EXPECT_EQ(Ctl("LabFen", 0).Caption(), "140");
    EXPECT_EQ(c().tableState.custom[0].score, 140);
}

// Of the values tried, 0 and everything from 32768 up leave the stored score and the plate as they
// were, while 32767 is taken.
TEST_F(CallResults, ScoresOutsideThePlatesRangeLeaveThePlate) {
    Ctl("LabFen", 1).SetCaption("得分：100");
    c().tableState.custom[1].score = 100;
    for (std::uint32_t score : {0u, 32768u, 65536u, 0xFFFFFFFFu}) {
        auto f = TileCall(kLeftSeat, 0x47, true);
        f.count = 1;
        f.firstPlace = 1;
        f.score = score;
        Dispatch(protocol::BuildCallResult(f));
        // The score is streamed so that a failure names the value that got through.
        EXPECT_EQ(c().tableState.custom[1].score, 100) << score;
        EXPECT_EQ(Ctl("LabFen", 1).Caption(), "得分：100") << score;
    }
    auto f = TileCall(kLeftSeat, 0x47, true);
    f.count = 1;
    f.firstPlace = 1;
    f.score = 32767;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_EQ(c().tableState.custom[1].score, 32767);
}

TEST_F(CallResults, AQuietTileCallChangesTheTableButPlaysNoAnimation) {
    // 0x83 is suit index 2 and rank 3, giving kind 18 + 2 = 20; firstPlace 13 turns the last
    // place, MJ_Cai 12.
    auto f = TileCall(kLeftSeat, 0x83, true);
    f.count = 1;
    f.firstPlace = 13;
    f.score = 110;
    f.quiet = true;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_FALSE(c().tableAnimation.Visible());
    EXPECT_EQ(Ctl("MJ_Cai", 12).Picture(), Face(20));
    EXPECT_EQ(c().tableState.custom[1].score, 110);
    // A quiet call still plays the right-call sound 2; only the animation is left out.
    EXPECT_EQ(c().lastSoundId, 2);
}

TEST_F(CallResults, EveryTileCallGreysItsKindForTheRestOfTheHand) {
    // 0x25 gives kind 4; a wrong call counts its kind just as a right one does.
    Dispatch(protocol::BuildCallResult(TileCall(kLeftSeat, 0x25, false)));  // wrong: bamboo 5
    protocol::CallResultFields pass;
    pass.callerSeatBit = kLeftSeat;
    pass.kind = protocol::kCallPass;
    pass.nextSeatBit = kRightSeat;
    Dispatch(protocol::BuildCallResult(pass));
    // Every tile button stays visible, but kind 4's is disabled and shows its grey picture.
    for (int k = 0; k < 27; ++k) {
        auto& button = Ctl("MJ_Oper", k);
        EXPECT_TRUE(button.Visible()) << k;
        EXPECT_EQ(button.Enabled(), k != 4) << k;
        if (k == 4) {
            EXPECT_EQ(button.Picture(), media::TilePic(media::TileGreyButtonSlot(4)));
        }
    }
    EXPECT_EQ(c().tableState.calledKinds[4], 1);
}

// A right win call of nine tiles by the right seat: each tile goes into the tray, the sex picks
// the animation, and the result pause runs three seconds.
TEST_F(CallResults, AWinCallOfNineTilesFillsTheTray) {
    protocol::CallResultFields f;
    f.callerSeatBit = kRightSeat;
    f.kind = protocol::kCallWin;
    f.right = true;
    f.count = 9;
    f.tileCodes = {0x21, 0x29, 0x41, 0x45, 0x49, 0x81, 0x83, 0x86, 0x89};
    f.nextSeatBit = kLocalSeat;
    c().tableState.custom[2].score = 120;
    c().tableState.Detail[2].usex = 1;
    Dispatch(protocol::BuildCallResult(f));
    // The codes give these kinds by the same rule, from 0x21 → 0 to 0x89 → 18 + 8 = 26.
    const int kinds[] = {0, 8, 9, 13, 17, 18, 20, 23, 26};
    for (int i = 0; i < 9; ++i) {
        auto& tile = Ctl("MJ_Image", i);
        EXPECT_TRUE(tile.Visible()) << i;
        EXPECT_EQ(tile.Picture(), Face(kinds[i])) << i;
        // Tiles stand 81 apart (30 + 51), so the ninth is at 70 + 8*81 = 718.
        EXPECT_EQ(tile.Geom().left, 70 + i * (30 + 51)) << i;
    }
    EXPECT_EQ(c().lastSoundId, 3);
    EXPECT_EQ(c().countdowns.resultSeconds, 3);
    // No score is set on this call, and the earlier 120 on the plate stays.
    EXPECT_EQ(c().tableState.custom[2].score, 120);
    // A win call greys no kind, unlike a tile call.
    for (auto k : c().tableState.calledKinds) EXPECT_EQ(k, 0);
    // usex 1 picks 144 for a right win and 142 for a wrong one, as in the tile calls.
    EXPECT_EQ(c().tableAnimation.ActualWidth(), CanvasWidthOf(144));

    f.right = false;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_EQ(c().lastSoundId, 4);
    EXPECT_EQ(c().tableAnimation.ActualWidth(), CanvasWidthOf(142));
}

// The call results and the turn marker play the fine animations where the screen shows
// more than one pixel per layout pixel, laid out exactly as the designed ones; a screen
// of one pixel per layout pixel never reads the fine set.
TEST_F(CallResults, AnimationsComeFromTheSetForTheScreensPixelRatio) {
    // The fine set holds every animation at density 2, twice as wide and tall.
    for (int id : kAnimations) fake.resources.fineItems[{"GIF", id}] = TwoFrames(CanvasWidthOf(id), 2);
    // What the layout sees of a player, and the width of the pixels it publishes.
    const auto seen = [&](media::GifPlayer& p) {
        const platform::Geometry& g = p.Picture().Geom();
        const media::LivePicture* live = c().livePictures.Find(p.LivePictureId());
        return std::pair{std::to_string(g.left) + "," + std::to_string(g.top) + " " + std::to_string(g.width) + "x" +
                             std::to_string(g.height) + " picture " + std::to_string(p.ActualWidth()) + " drawn " +
                             std::to_string(live->drawWidth) + "x" + std::to_string(live->drawHeight) + " frame " +
                             std::to_string(p.CurrentFrame()) + " action " + std::to_string(p.Action()),
                         live->width};
    };
    // Plays three pictures at one pixel ratio: the left seat's right tile call, then a pass from
    // the local seat to the right seat, which shows the pass animation and the turn marker.
    const auto play = [&](double ratio) {
        fake.screen.pixelRatio = ratio;
        fake.resources.fineReads = 0;
        std::vector<std::pair<std::string, int>> out;
        auto tile = TileCall(kLeftSeat, 0x47, true);
        tile.count = 1;
        tile.firstPlace = 1;
        Dispatch(protocol::BuildCallResult(tile));
        out.push_back(seen(c().tableAnimation));
        protocol::CallResultFields pass;
        pass.callerSeatBit = kLocalSeat;
        pass.kind = protocol::kCallPass;
        pass.nextSeatBit = kRightSeat;
        c().tableState.myTurn = true;
        Dispatch(protocol::BuildCallResult(pass));
        out.push_back(seen(c().tableAnimation));
        out.push_back(seen(c().opPlayer));
        return out;
    };
    const auto designed = play(1);
    // At ratio 1 the fine set is never read, not even once.
    EXPECT_EQ(fake.resources.fineReads, 0);
    ASSERT_EQ(designed.size(), 3u);
    EXPECT_EQ(designed[0].second, CanvasWidthOf(143));  // the left seat's right call
    // 156 is the pass animation and 147 the turn marker.
    EXPECT_EQ(designed[1].second, CanvasWidthOf(156));
    EXPECT_EQ(designed[2].second, CanvasWidthOf(147));
    // Both a whole ratio and a fractional ratio above 1 select the fine set.
    for (const double ratio : {2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        const auto fine = play(ratio);
        EXPECT_GE(fake.resources.fineReads, 3);
        for (std::size_t i = 0; i < designed.size(); ++i) {
            // Position, size, drawn size, frame and action are the same, so the layout cannot tell
            // which set was used.
            EXPECT_EQ(fine[i].first, designed[i].first) << i;
            // For example, the designed 43-pixel picture of 143 is published 86 wide.
            EXPECT_EQ(fine[i].second, 2 * designed[i].second) << i << ": twice the pixels";
        }
    }
    // A picture the fine set lacks, or one that does not load, is the designed one.
    fake.resources.fineItems.erase({"GIF", 143});
    fake.resources.fineItems[{"GIF", 156}] = {'G', 'I', 'F'};
    const auto fallback = play(2);
    EXPECT_EQ(fallback[0], designed[0]);
    EXPECT_EQ(fallback[1], designed[1]);
    EXPECT_EQ(fallback[2].second, 2 * designed[2].second);
}

// The caller's view seat, the screen it plays on, and the top the pass animation must reach there.
struct PassCase {
    int seat;
    platform::ScreenSize screen;
    double top;
};

class Passes : public CallResults, public ::testing::WithParamInterface<PassCase> {
protected:
    void SetUp() override {
        // Set before the base SetUp, so the client lays out the table for this screen from the
        // start.
        fake.screen.size = GetParam().screen;
        CallResults::SetUp();
    }
};

TEST_P(Passes, ThePassAnimationStandsOverTheCallersPlate) {
    const auto& pc = GetParam();
    protocol::CallResultFields f;
    f.callerSeatBit = kSeatBits[pc.seat];
    f.kind = protocol::kCallPass;
    f.nextSeatBit = kLeftSeat;
    Dispatch(protocol::BuildCallResult(f));
    const auto& plate = Ctl("imgDefen", pc.seat).Geom();
    auto& result = c().tableAnimation;
    // The animation stands a quarter of the plate's width in from the plate's left edge.
    EXPECT_DOUBLE_EQ(result.Picture().Geom().left, plate.left + 0.25 * plate.width);
    EXPECT_DOUBLE_EQ(result.Picture().Geom().top, pc.top);
    EXPECT_EQ(result.ActualWidth(), CanvasWidthOf(156));
    // The pass animation plays three loops, while a call's outcome plays one.
    EXPECT_EQ(result.Loops(), 3);
    EXPECT_TRUE(result.Visible());
    EXPECT_EQ(c().lastSoundId, 5);
}

// The local seat's pass plays at 570 and the others at 90 on 1024x768; 800x600 scales both by
// 800/1024 = 0.78125, to 445.3125 and 70.3125.
INSTANTIATE_TEST_SUITE_P(Seats, Passes,
                         ::testing::Values(PassCase{0, {1024, 768}, 570}, PassCase{1, {1024, 768}, 90},
                                           PassCase{2, {1024, 768}, 90}, PassCase{0, {800, 600}, 570 * 0.78125},
                                           PassCase{2, {800, 600}, 90 * 0.78125}));

// The award byte in the packet, the AwardPic entry its banner shows, and the banner's size.
struct AwardCase {
    std::uint8_t award;
    int entry;
    double width;
    double height;
};

class AwardBanners : public CallResults, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(AwardBanners, TheBannerOfTheAwardShowsForItsSeconds) {
    const auto& a = GetParam();
    auto f = TileCall(kLeftSeat, 0x47, true);
    f.count = 1;
    f.firstPlace = 1;
    f.award = a.award;
    // Sent through the pump, because the banner's countdown only runs in the pump's ticks.
    Deliver(protocol::BuildCallResult(f));
    auto& banner = Ctl("award");
    EXPECT_TRUE(banner.Visible());
    EXPECT_EQ(banner.Picture(), media::AwardPic(a.entry));
    EXPECT_EQ(banner.Geom().width, a.width);
    EXPECT_EQ(banner.Geom().height, a.height);
    EXPECT_EQ(banner.Geom().left, 400);
    EXPECT_EQ(banner.Geom().top, 320);
    // 70 ticks, enough for the banner's time to run out and hide it.
    Seconds(3.5);
    EXPECT_FALSE(banner.Visible());
    EXPECT_FALSE(c().countdowns.awardShowing);
}

// Awards 1 to 4 map in reverse to entries 3 to 0; 5 and 6 map to 4 and 5, each with its own size.
INSTANTIATE_TEST_SUITE_P(Cases, AwardBanners,
                         ::testing::Values(AwardCase{1, 3, 267, 77}, AwardCase{2, 2, 267, 77},
                                           AwardCase{3, 1, 199, 77}, AwardCase{4, 0, 199, 77},
                                           AwardCase{5, 4, 403, 78}, AwardCase{6, 5, 351, 79}));

// Award 9 has no banner, so the one set by award 5 (entry 4, 403 wide) stays; award 0 hides it.
TEST_F(CallResults, AnUnknownAwardShowsTheBannerItLastHeldAndNoAwardHidesIt) {
    auto f = TileCall(kLeftSeat, 0x47, true);
    f.count = 1;
    f.firstPlace = 1;
    f.award = 5;
    Dispatch(protocol::BuildCallResult(f));
    f.award = 9;
    Dispatch(protocol::BuildCallResult(f));
    auto& banner = Ctl("award");
    EXPECT_TRUE(banner.Visible());
    EXPECT_EQ(banner.Picture(), media::AwardPic(4));
    EXPECT_EQ(banner.Geom().width, 403);
    f.award = 0;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_FALSE(banner.Visible());
}

// A pass leaves no result pause, so handing the turn to the local seat opens it at once.
TEST_F(CallResults, ATurnThatOpensRightAwayStartsTheClockAtFifteen) {
    protocol::CallResultFields f;
    f.callerSeatBit = kRightSeat;
    f.kind = protocol::kCallPass;
    f.nextSeatBit = kLocalSeat;
    Dispatch(protocol::BuildCallResult(f));
    auto& t = c().tableState;
    EXPECT_TRUE(t.myTurn);
    EXPECT_TRUE(t.canOperate);
    EXPECT_EQ(t.predictMode, 1);
    EXPECT_EQ(t.operTimer, 15);
    EXPECT_TRUE(c().countdowns.turnCountdownOn);
    EXPECT_EQ(Ctl("Number").Caption(), "15");
    EXPECT_EQ(Ctl("Number").ForeColor(), platform::kGreen);
    EXPECT_TRUE(Ctl("Number").Visible());
    EXPECT_TRUE(Ctl("Time_Oper").Visible());
    // The number must stack above the clock image it is drawn on.
    EXPECT_GT(Stack(Ctl("Number")), Stack(Ctl("Time_Oper")));
    EXPECT_TRUE(Ctl("ImgOperBack").Visible());
    EXPECT_TRUE(Ctl("ImgOperBar").Visible());
    // The picture each of the six operation buttons shows when the turn is open.
    const int pictures[] = {1, 2, 5, 4, 7, 10};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Ctl("Operation", i).Visible()) << i;
        EXPECT_TRUE(Ctl("Operation", i).Enabled()) << i;
        EXPECT_EQ(Ctl("Operation", i).Picture(), media::OperationPic(pictures[i])) << i;
    }
    EXPECT_FALSE(c().opPlayer.Visible());
}

// After a right call the turn is the local player's at once, but control waits for the two-second
// result pause; meanwhile operTimer holds the pause.
TEST_F(CallResults, AfterARightCallTheLocalTurnWaitsForThePauseToEnd) {
    auto f = TileCall(kLeftSeat, 0x47, true, kLocalSeat);
    f.count = 1;
    f.firstPlace = 2;
    f.score = 110;
    Dispatch(protocol::BuildCallResult(f));
    auto& t = c().tableState;
    EXPECT_TRUE(t.myTurn);
    EXPECT_FALSE(t.canOperate);
    EXPECT_EQ(t.operTimer, 2);
    EXPECT_FALSE(Ctl("Number").Visible());
    // The hidden number is moved to stack index 0.
    EXPECT_EQ(Stack(Ctl("Number")), 0) << "sent behind everything";
    EXPECT_FALSE(Ctl("Operation", 4).Visible());
    EXPECT_FALSE(Ctl("Operation", 5).Visible());
    EXPECT_TRUE(Ctl("Operation", 0).Visible());

    // Up to 60 ticks, three seconds, for the two-second pause to end and the turn to open.
    for (int tick = 0; tick < 60 && !t.canOperate; ++tick) Tick();
    EXPECT_FALSE(c().countdowns.resultPause);
    ASSERT_TRUE(t.canOperate);
    EXPECT_EQ(t.predictMode, 1);
    EXPECT_FALSE(Ctl("MJ_Image", 0).Visible());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Ctl("Operation", i).Visible()) << i;
    EXPECT_EQ(Ctl("Operation", 5).Picture(), media::OperationPic(10));
    // The clock restarts at 15, and a tick after the opening may already have taken it to 14.
    EXPECT_GE(t.operTimer, 14);
}

// A pass from the local seat to the right seat closes the local turn and marks the right seat.
TEST_F(CallResults, AnotherSeatsTurnIsMarkedAtItsPlate) {
    protocol::CallResultFields f;
    f.callerSeatBit = kLocalSeat;
    f.kind = protocol::kCallPass;
    f.nextSeatBit = kRightSeat;
    c().tableState.myTurn = true;
    Dispatch(protocol::BuildCallResult(f));
    auto& marker = c().opPlayer;
    EXPECT_EQ(marker.ActualWidth(), CanvasWidthOf(147));
    EXPECT_TRUE(marker.Visible());
    EXPECT_EQ(marker.Loops(), 0) << "endless";
    // The marker sits 12 to the left of that seat's score label, level with its plate.
    EXPECT_EQ(marker.Picture().Geom().left, Ctl("LabFen", 2).Geom().left - 12);
    EXPECT_EQ(marker.Picture().Geom().top, Ctl("imgDefen", 2).Geom().top);
    // The score label must stay above the marker, and the call animation above both.
    EXPECT_GT(Stack(Ctl("LabFen", 2)), Stack(marker.Picture()));
    EXPECT_GT(Stack(c().tableAnimation.Picture()), Stack(Ctl("LabFen", 2)));
    EXPECT_FALSE(c().tableState.myTurn);
    EXPECT_FALSE(c().tableState.canOperate);
    EXPECT_FALSE(Ctl("Operation", 4).Visible());
    EXPECT_TRUE(Ctl("Operation", 0).Visible());

    // When the turn comes to the local player the marker goes.
    f.callerSeatBit = kRightSeat;
    f.nextSeatBit = kLocalSeat;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_FALSE(marker.Visible());
}

// A packet the handler cannot show without reaching outside the table's pictures.
struct BadCase {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    std::uint8_t kind = protocol::kCallTile;
};

class Malformed : public CallResults, public ::testing::WithParamInterface<BadCase> {};

// Checks every effect a valid packet has (clock, award, buttons, tray, places, turn, countdowns,
// score, sound and kind counts), so a handler that applied only part of the packet fails.
TEST_P(Malformed, IsIgnoredAsAWhole) {
    const auto& b = GetParam();
    protocol::CallResultFields f = TileCall(kLeftSeat, 0x47, true, kLocalSeat);
    f.kind = b.kind;
    // A win call names four tiles and a tile call one, so the offsets of the later tiles exist.
    f.count = b.kind == protocol::kCallWin ? 4 : 2;
    f.firstPlace = 3;
    f.score = 120;
    f.award = 1;
    f.tileCodes = b.kind == protocol::kCallWin ? std::vector<std::uint8_t>{0x21, 0x42, 0x83, 0x24}
                                               : std::vector<std::uint8_t>{0x47};
    protocol::Packet p = protocol::BuildCallResult(f);
    p[b.offset] = b.value;
    // With firstPlace 3, a call that went through would turn MJ_Cai 2, so its picture before is
    // kept for comparison.
    const auto mjCai = Ctl("MJ_Cai", 2).Picture();
    Dispatch(p);
    EXPECT_FALSE(Ctl("Time_Oper").Visible());
    EXPECT_FALSE(Ctl("award").Visible());
    EXPECT_FALSE(Ctl("MJ_Oper", 0).Visible());
    EXPECT_FALSE(Ctl("MJ_Image", 0).Visible());
    EXPECT_EQ(Ctl("MJ_Cai", 2).Picture(), mjCai);
    EXPECT_FALSE(c().tableState.myTurn);
    EXPECT_FALSE(c().countdowns.turnCountdownOn);
    EXPECT_FALSE(c().countdowns.resultPause);
    EXPECT_EQ(c().tableState.custom[1].score, 0);
    EXPECT_EQ(c().lastSoundId, 0);
    for (auto k : c().tableState.calledKinds) EXPECT_EQ(k, 0);
}

// The caller and the next seat must hold exactly one seat bit, a tile must have a suit and a rank
// up to 9, the places must start at 1 and stay within thirteen, and a win call may name nine tiles
// at most.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(BadCase{"tile call without a caller", cr::kCaller, 0x10},
                      BadCase{"win call without a caller", cr::kCaller, 0x00, protocol::kCallWin},
                      BadCase{"pass without a caller", cr::kCaller, 0x00, protocol::kCallPass},
                      BadCase{"caller with two seat bits", cr::kCaller, 0x03},
                      BadCase{"caller bit 8", cr::kCaller, 0x08},
                      BadCase{"next seat without a seat bit", cr::kNextSeat, 0x00},
                      BadCase{"next seat with two seat bits", cr::kNextSeat, 0x06},
                      BadCase{"tile rank 10", cr::kTiles, 0x2A},
                      BadCase{"tile without a suit", cr::kTiles, 0x11},
                      BadCase{"no first place", cr::kFirstPlace, 0},
                      BadCase{"places past the thirteenth", cr::kFirstPlace, 13},
                      BadCase{"ten tiles named", cr::kCount, 10, protocol::kCallWin},
                      BadCase{"a named tile without a suit", cr::kTiles + 3 * cr::kTileStride, 0x19,
                              protocol::kCallWin}),
    [](const ::testing::TestParamInfo<BadCase>& bad) {
        // Turns each description into a test name, replacing every character that is not a letter
        // or digit with '_'.
        std::string name;
        for (const char ch : std::string(bad.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// With the kind left at its default, the packet only hands the turn to the left seat: no sound, no
// animation and no pause, but the marker, the tile buttons and a fresh clock of 15.
TEST_F(CallResults, AnOpenTurnOnlyShowsNoCall) {
    protocol::CallResultFields f;
    f.callerSeatBit = kLeftSeat;
    f.nextSeatBit = kLeftSeat;
    Dispatch(protocol::BuildCallResult(f));
    EXPECT_EQ(c().lastSoundId, 0);
    EXPECT_FALSE(c().tableAnimation.Visible());
    EXPECT_FALSE(c().countdowns.resultPause);
    EXPECT_TRUE(c().opPlayer.Visible());
    EXPECT_TRUE(Ctl("MJ_Oper", 26).Visible());
    EXPECT_EQ(c().tableState.operTimer, 15);
}

// A packet that only opens a turn names no caller: nobody called, so there is nobody
// to name, and the turn opens all the same.
struct OpenTurnCase {
    const char* what;
    std::uint8_t kind;
    std::uint8_t callerByte;
};

class OpenTurnsWithoutACaller : public CallResults, public ::testing::WithParamInterface<OpenTurnCase> {};

TEST_P(OpenTurnsWithoutACaller, OpenTheLocalPlayersTurn) {
    protocol::CallResultFields f;
    f.kind = GetParam().kind;
    f.nextSeatBit = kLocalSeat;
    protocol::Packet p = protocol::BuildCallResult(f);
    // The caller byte is written after building, so it holds exactly the value each case names.
    p[cr::kCaller] = GetParam().callerByte;
    Dispatch(p);
    auto& t = c().tableState;
    EXPECT_TRUE(t.myTurn);
    EXPECT_TRUE(t.canOperate);
    EXPECT_EQ(t.predictMode, 1);
    EXPECT_EQ(t.operTimer, 15);
    EXPECT_TRUE(c().countdowns.turnCountdownOn);
    EXPECT_FALSE(c().countdowns.resultPause);
    EXPECT_EQ(c().lastSoundId, 0) << "no call, no sound";
    EXPECT_FALSE(c().tableAnimation.Visible());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Ctl("Operation", i).Visible()) << i;
    EXPECT_TRUE(Ctl("MJ_Oper", 0).Visible());
}

// A caller byte of 0x10, rejected under a tile call, is accepted when the kind calls nothing; an
// unknown kind 3 opens the turn as kind 0 does.
INSTANTIATE_TEST_SUITE_P(Cases, OpenTurnsWithoutACaller,
                         ::testing::Values(OpenTurnCase{"kind_0_byte_6_0", 0, 0x00},
                                           OpenTurnCase{"kind_0_no_seat_bit", 0, 0x10},
                                           OpenTurnCase{"unknown_kind_byte_6_0", 3, 0x00}),
                         [](const ::testing::TestParamInfo<OpenTurnCase>& p) { return std::string(p.param.what); });

// Even without a caller, a turn given to another seat gets its marker and starts the countdown,
// though the local turn stays closed.
TEST_F(CallResults, ATurnOpenedWithoutACallerAtAnotherSeatIsMarkedThere) {
    protocol::CallResultFields f;
    f.nextSeatBit = kLeftSeat;
    protocol::Packet p = protocol::BuildCallResult(f);
    p[cr::kCaller] = 0;
    Dispatch(p);
    EXPECT_TRUE(c().opPlayer.Visible());
    EXPECT_EQ(c().opPlayer.Picture().Geom().top, Ctl("imgDefen", 1).Geom().top);
    EXPECT_FALSE(c().tableState.myTurn);
    EXPECT_TRUE(c().countdowns.turnCountdownOn);
}

}  // namespace
}  // namespace zindle::testing
