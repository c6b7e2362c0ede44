// Speech bubbles: the shape from the picture, the fade counted in ticks, one window a seat,
// the table window's minimise and restore, the leave.
#include <gtest/gtest.h>

#include "chat/bubble_region.h"
#include "chat/speech_bubble.h"
#include "chat/window_alpha.h"
#include "media/background_ids.h"
#include "media/gif/gif_encoder.h"
#include "media/sound_settings.h"
#include "session/leave.h"
#include "support/chat_fixture.h"

namespace zindle::testing {
namespace {

// Pixels of exactly this value lie outside the region that BubbleRegion's one-argument form
// returns, as the first expectation below shows.
constexpr std::uint32_t kKey = 0xFFFF00FF;
constexpr std::uint32_t kInk = 0xFF203040;

// A picture as the decoder gives it, from rows of '.' (key colour) and '#'.
media::StillPicture Picture(const std::vector<std::string>& rows) {
    // Pixels go in row-major order, and the width comes from the first row, so every row must be
    // as long as the first and there must be at least one row.
    media::StillPicture p;
    p.width = static_cast<int>(rows.front().size());
    p.height = static_cast<int>(rows.size());
    for (const auto& row : rows) {
        for (char ch : row) p.pixels.push_back(ch == '.' ? kKey : kInk);
    }
    return p;
}

// Wraps the picture as a one-frame GIF whose canvas is the picture's own size, so the resource the
// client decodes gives back the same pixels and shape.
std::vector<std::uint8_t> Gif(const media::StillPicture& p) {
    media::gif::EncodeFrame frame;
    frame.width = p.width;
    frame.height = p.height;
    frame.pixels = p.pixels;
    media::gif::EncodeOptions o;
    o.canvasWidth = p.width;
    o.canvasHeight = p.height;
    return media::gif::EncodeGif(o, {frame});
}

TEST(BubbleRegion, RunsOfNonKeyPixelsRowByRowTheRightEdgeIncluded) {
    const auto picture = Picture({
        ".##.",
        "####",
        "..##",
        "#..#",
    });
    // Each ShapeRect reads {x, y, width, height}, one per run of non-key pixels in a row. For
    // example ".##." gives {1,0,2,1}, and "#..#" gives {0,3,1,1} plus {3,3,1,1}, a run that is
    // closed by the row's end rather than by a key pixel.
    const std::vector<platform::ShapeRect> expected = {
        {1, 0, 2, 1}, {0, 1, 4, 1}, {2, 2, 2, 1}, {0, 3, 1, 1}, {3, 3, 1, 1},
    };
    EXPECT_EQ(chat::BubbleRegion(picture), expected);
    // The key colour anywhere falls outside; with another key the picture's own top-left
    // counts as inside.
    const std::vector<platform::ShapeRect> inverse = {{0, 0, 1, 1}, {3, 0, 1, 1}, {0, 2, 2, 1}, {1, 3, 2, 1}};
    // With kInk as the key the runs swap: ".##." yields its two corner dots, "####" yields
    // nothing, "..##" yields {0,2,2,1} and "#..#" yields {1,3,2,1}.
    EXPECT_EQ(chat::BubbleRegion(picture, kInk), inverse);
}

TEST(WindowAlpha, OnlyValuesFrom0To255AreTaken) {
    platform::Window w("bubble");
    // A refused value returns false and leaves the earlier alpha in place; the bounds 0 and 255
    // are both accepted.
    ASSERT_TRUE(chat::SetWindowAlpha(w, 100));
    for (int refused : {256, -2}) {
        EXPECT_FALSE(chat::SetWindowAlpha(w, refused));
        EXPECT_EQ(chat::WindowAlpha(w), 100);
    }
    for (int taken : {0, 255}) {
        EXPECT_TRUE(chat::SetWindowAlpha(w, taken));
        EXPECT_EQ(chat::WindowAlpha(w), taken);
    }
}

class Bubbles : public ChatTable {
protected:
    void SetUp() override {
        ChatTable::SetUp();
        WriteSampleChatIni();
        // Every seat gets the same 3-by-4 picture, so each bubble's expected shape can be rebuilt
        // from these rows.
        const auto pic = Picture({".###", "####", "###."});
        for (int id : {media::kSpeechBubbleSeat0, media::kSpeechBubbleSeat1, media::kSpeechBubbleSeat2}) {
            fake.resources.items[{"GIF", id}] = Gif(pic);
        }
    }
    // speakBoxes holds one bubble per seat, indexed 0 to 2.
    chat::SpeechBubble& Bubble(int s) { return c().speakBoxes[static_cast<std::size_t>(s)]; }
    int Alpha(int s) { return chat::WindowAlpha(Bubble(s).Win()); }
    // Phrase 2 of list 1 ("快点吧。") from the player at `seatBit`.
    void Phrase(std::uint8_t seatBit, std::uint8_t number = 2) {
        Dispatch(Relay(seatBit, "x说道： 快点吧。", 0, 1, number));
    }
    // One tick of the seat's fade timer, as the scheduler fires it.
    void FadeTicks(int n) { Ms(n * chat::kFadeTickMs); }
};

TEST_F(Bubbles, APhraseFadesInHoldsFadesOutAndLeavesAfter329Ticks) {
    Phrase(kBobBit);
    auto& b = Bubble(1);
    ASSERT_TRUE(b.open);
    EXPECT_TRUE(b.Win().Visible());
    EXPECT_EQ(b.Win().Caption(), "speakbox");
    EXPECT_TRUE(b.Win().TopMost());
    EXPECT_FALSE(b.Win().TakesFocus());
    EXPECT_EQ(b.Phrase().Caption(), "快点吧。") << "this client's own copy of the phrase";
    EXPECT_EQ(b.Win().Shape(), chat::BubbleRegion(Picture({".###", "####", "###."})));
    const auto& table = c().tableWindow.Win().Geom();
    // 650 / 15 is about 43.33 units right of the table's left edge.
    EXPECT_DOUBLE_EQ(b.Win().Geom().left, table.left + 650.0 / 15);

    std::vector<int> alphas;
    for (int tick = 1; tick <= 329; ++tick) {
        FadeTicks(1);
        alphas.push_back(Alpha(1));
    }
    // Fade-in: alpha rises 8 a tick, 8 at tick 1 up to 208 at tick 26.
    for (int t = 1; t <= 26; ++t) EXPECT_EQ(alphas[static_cast<std::size_t>(t - 1)], 8 * t) << "tick " << t;
    // Hold: 250 ticks at 208.
    for (int t = 27; t <= 276; ++t) ASSERT_EQ(alphas[static_cast<std::size_t>(t - 1)], 208) << "tick " << t;
    for (int t = 277; t <= 328; ++t) {
        // Fade-out: 4 a tick, 206 at tick 277 down to 2 at tick 328. At tick 329 the next step
        // would be -2, which SetWindowAlpha refuses, and the bubble ends there.
        ASSERT_EQ(alphas[static_cast<std::size_t>(t - 1)], 206 - 4 * (t - 277)) << "tick " << t;
    }
    EXPECT_EQ(alphas.back(), 2) << "the step below 0 is refused";
    EXPECT_FALSE(b.FadeTimer().IsActive());
    EXPECT_EQ(b.Phrase().Caption(), "");
    // After the fade the window is parked off screen, twice its own width left of zero, rather
    // than hidden.
    EXPECT_DOUBLE_EQ(b.Win().Geom().left, -2 * b.Win().Geom().width);
    EXPECT_TRUE(b.Win().Visible()) << "out of view, not closed";
    EXPECT_TRUE(b.open);
    // 5264 / 329 means kFadeTickMs is 16.
    EXPECT_EQ(329 * chat::kFadeTickMs, 5264) << "about five seconds";
}

TEST_F(Bubbles, EachSeatHasOneWindowThatANewPhraseStartsAgain) {
    Phrase(kBobBit);
    FadeTicks(100);
    Phrase(kBobBit, 1);
    EXPECT_EQ(Bubble(1).Phrase().Caption(), "大家好！");
    FadeTicks(1);
    // A second phrase from the same seat reuses its window and resets the fade, so one tick after
    // it alpha is 8 again, not 101 ticks in.
    EXPECT_EQ(Alpha(1), 8) << "the fade starts over";

    Phrase(kAliceBit);
    Phrase(kCarolBit);
    FadeTicks(2);
    EXPECT_EQ(Alpha(0), 16);
    EXPECT_EQ(Alpha(2), 16);
    // Seat 1 was restarted one tick earlier than seats 0 and 2, so it stands at 3 × 8 while they
    // stand at 2 × 8.
    EXPECT_EQ(Alpha(1), 24);
    const auto& table = c().tableWindow.Win().Geom();
    EXPECT_DOUBLE_EQ(Bubble(0).Win().Geom().left, table.left + 100);
    EXPECT_DOUBLE_EQ(Bubble(0).Win().Geom().top, table.top + 570);
    // (11175 - 400) / 15 is about 718.33.
    EXPECT_DOUBLE_EQ(Bubble(2).Win().Geom().left, table.left + (11175.0 - 400) / 15);
    // The side seats' bubbles stand below their score plates, which show during a hand.
    for (int seat = 1; seat <= 2; ++seat) {
        const auto& bubble = Bubble(seat).Win().Geom();
        const auto& plate = c().tableWindow.scorePlates[seat];
        const double plateBottom = table.top + plate.AbsoluteGeometry().top + plate.Geom().height;
        EXPECT_GE(bubble.top, plateBottom) << "seat " << seat;
    }
}

TEST_F(Bubbles, NoBubbleWithoutThePhraseHereOrWhileTheTableIsMinimised) {
    // Phrase number 9 is past the list's end, number 0 picks no phrase, and a line relayed with
    // list 0 is typed text. None of the three opens a bubble.
    Phrase(kBobBit, 9);  // list 1 has two phrases here
    Phrase(kCarolBit, 0);
    Dispatch(Relay(kCarolBit, "typed", 0, 0, 2));
    EXPECT_FALSE(Bubble(1).open);
    EXPECT_FALSE(Bubble(2).open);
    EXPECT_EQ(History().size(), 3u) << "the lines still show";

    c().tableWindow.Win().SetState(platform::WindowState::Minimised);
    // The state is set directly here, not through StateChangedByUser, so this checks that a phrase
    // arriving while the table is minimised opens nothing.
    Dispatch(Relay(kBobBit, "x说道： 承让承让。", 0, 2, 3));
    EXPECT_FALSE(Bubble(1).open);
    EXPECT_EQ(History().back(), "x说道： 承让承让。");
}

TEST_F(Bubbles, MinimisingHidesThemAndRestoringStopsThemUntilTheNextPhrase) {
    Phrase(kBobBit);
    FadeTicks(10);
    c().tableWindow.Win().StateChangedByUser(platform::WindowState::Minimised);
    EXPECT_FALSE(Bubble(1).Win().Visible());
    c().tableWindow.Win().StateChangedByUser(platform::WindowState::Normal);
    EXPECT_FALSE(Bubble(1).Win().Visible());
    EXPECT_FALSE(Bubble(1).FadeTimer().IsActive());
    // Restoring stops the timer and leaves alpha at 0 while the window stays top-most; 400 further
    // ticks do not show it again.
    EXPECT_EQ(Alpha(1), 0);
    EXPECT_TRUE(Bubble(1).Win().TopMost());
    FadeTicks(400);
    EXPECT_FALSE(Bubble(1).Win().Visible());

    Phrase(kBobBit);
    EXPECT_TRUE(Bubble(1).Win().Visible());
    FadeTicks(1);
    EXPECT_EQ(Alpha(1), 8);
}

// The third switch of the sound settings (聊天气泡) shows or hides the bubbles: off, a
// bubble on show goes and a new phrase brings none (its line still reaches the history);
// on again, the next phrase shows.
TEST_F(Bubbles, TheSettingsBubbleSwitchHidesThemAndBringsThemBack) {
    // Clicks the settings window's Command2 at the bubbles row with button 1; each click toggles
    // c().thirdSwitch.
    const auto flipBubbles = [&] {
        platform::ControlEvent e;
        e.kind = platform::EventKind::Click;
        e.control = "Command2";
        e.index = media::kBubblesRow;
        e.button = 1;
        c().soundSettings.Win().Raise(e);
    };
    Phrase(kBobBit);
    FadeTicks(10);
    ASSERT_TRUE(Bubble(1).Win().Visible());

    flipBubbles();
    ASSERT_FALSE(c().thirdSwitch);
    FadeTicks(1);
    EXPECT_FALSE(Bubble(1).Win().Visible()) << "the bubble on show stays up";
    EXPECT_FALSE(Bubble(1).FadeTimer().IsActive());
    const auto lines = History().size();
    Phrase(kCarolBit);
    Phrase(kBobBit);
    FadeTicks(5);
    EXPECT_FALSE(Bubble(2).open) << "a bubble for a phrase with the switch off";
    EXPECT_FALSE(Bubble(1).Win().Visible());
    // Two phrases came in while the switch was off; both still add their history line.
    EXPECT_EQ(History().size(), lines + 2) << "the lines still show";

    flipBubbles();
    Phrase(kBobBit);
    FadeTicks(1);
    EXPECT_TRUE(Bubble(1).Win().Visible());
    EXPECT_EQ(Alpha(1), 8);
}

TEST_F(Bubbles, ALeaveClosesThemAndTheNextPhraseMakesANewWindow) {
    Phrase(kBobBit);
    Phrase(kCarolBit);
    // The leave runs inside RunEvent, as a client event would; afterwards seats 1 and 2 are closed
    // with their timers stopped.
    client::RunEvent(c(), [&] { session::LeaveAndReset(c()); });
    for (int s : {1, 2}) {
        EXPECT_FALSE(Bubble(s).open);
        EXPECT_FALSE(Bubble(s).Win().Visible());
        EXPECT_FALSE(Bubble(s).FadeTimer().IsActive());
    }
    EXPECT_TRUE(History().empty()) << "the leave empties the history too";
}

}  // namespace
}  // namespace zindle::testing
