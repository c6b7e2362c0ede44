/*
 * Drives GifPlayer against a fake clock and scheduler, a fake window, a LivePictures store and a
 * scripted fetcher. Each test encodes small animations whose frames are solid colours that name
 * them. It advances the scheduler, usually one millisecond at a time, and reads the published
 * LivePicture to tell which frame is on screen. Between them the tests cover frame timing, loop
 * counting, actions, visibility, stretch modes, mirroring, the still export, failed loads, remote
 * downloads and independent players.
 */
#include "media/gif_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/gif_encoder.h"
#include "support/fake_platform.h"

namespace zindle::media {
namespace {

using platform::ControlKind;
using Bytes = std::vector<std::uint8_t>;

// Frame k (1-based) is a solid colour that names it, so the published picture tells
// which frame is on screen.
std::uint32_t FrameColour(int k) { return 0xFF000000u | static_cast<std::uint32_t>(k) * 0x101010u; }

// `delaysMs.size()` solid frames of w x h; `loops` -1 writes no loop block.
Bytes Animation(const std::vector<int>& delaysMs, int loops, int w = 4, int h = 2) {
    std::vector<gif::EncodeFrame> frames;
    for (std::size_t i = 0; i < delaysMs.size(); ++i) {
        gif::EncodeFrame f;
        f.width = w;
        f.height = h;
        // Every pixel gets the frame's colour, so pixel 0 alone is enough for Shown() to identify
        // the frame.
        f.pixels.assign(static_cast<std::size_t>(w * h), FrameColour(static_cast<int>(i) + 1));
        f.delayMs = delaysMs[i];
        frames.push_back(std::move(f));
    }
    gif::EncodeOptions o;
    // Passed straight to the encoder; a count of 0 gives endless play, which keeps loop ends from
    // cutting timelines short.
    o.loops = loops;
    return gif::EncodeGif(o, frames);
}

// Records each URL. A download is either refused, with Fetch returning false and the callback
// dropped, or queued so that the test decides when it finishes and with what.
class FakeFetch final : public RemoteFetch {
public:
    bool Fetch(const std::string& url, Done done) override {
        urls.push_back(url);
        if (refuse) return false;
        pending.push_back(std::move(done));
        return true;
    }
    // Completes the oldest pending download first, in FIFO order; std::nullopt stands for a failed
    // download. At least one download must be pending, because front() on an empty vector is
    // undefined.
    void Complete(std::optional<Bytes> bytes) {
        Done d = std::move(pending.front());
        pending.erase(pending.begin());
        d(std::move(bytes));
    }
    bool refuse = false;
    std::vector<std::string> urls;
    std::vector<Done> pending;
};

// Members are built in declaration order, so the clock exists before the scheduler that references
// it, and pic, sched, pictures and fetch all exist before the player that takes them.
class GifPlayerTest : public ::testing::Test {
protected:
    GifPlayerTest() {
        // Gives the control a starting size, which the stretch modes read at load time.
        pic.Resize(100, 100);
        // The handlers append to events in firing order, so the tests can compare whole sequences.
        player.onReportOver = [this](int f) { events.push_back("over " + std::to_string(f)); };
        player.onLoopsEnded = [this] { events.push_back("ended"); };
    }

    // The frame on screen, 0 for nothing, -1 for a picture no frame has.
    int Shown() const {
        // Find may return null, and a zero-width picture means nothing is shown; both read as 0.
        const LivePicture* lp = pictures.Find(player.LivePictureId());
        if (lp == nullptr || lp->width == 0) return 0;
        // Only colours 1 to 15 are tried, so a frame beyond 15 or a blended pixel reads as -1.
        for (int k = 1; k < 16; ++k) {
            if (lp->pixels.at(0) == FrameColour(k)) return k;
        }
        return -1;
    }

    // Advances `ms` one millisecond at a time and notes every change of the frame shown
    // as (time since the start, frame).
    std::vector<std::pair<int, int>> Watch(int ms) {
        // The timeline starts with the frame shown at load time. Later entries are added only when
        // the frame changes, so steady stretches add nothing.
        std::vector<std::pair<int, int>> seen{{0, Shown()}};
        for (int t = 1; t <= ms; ++t) {
            sched.Advance(1);
            if (Shown() != seen.back().second) seen.emplace_back(t, Shown());
        }
        return seen;
    }

    testing::FakeClock clock;
    testing::FakeScheduler sched{clock};
    platform::Window win{"MainForm"};
    platform::Control& pic = win.Add("result", ControlKind::Picture);
    LivePictures pictures;
    FakeFetch fetch;
    GifPlayer player{win, pic, sched, pictures, &fetch};
    std::vector<std::string> events;
};

using Timeline = std::vector<std::pair<int, int>>;

TEST_F(GifPlayerTest, FrameTimesFollowDelaysMinFrameDelayAndTheStartDelay) {
    struct Case {
        std::string what;
        std::vector<int> delays;
        int minFrameDelay;
        int delayAnimation;
        int watchMs;
        Timeline expect;
    };
    // The time a frame stays up is the larger of its delay and MinFrameDelay. For {30, 120} with a
    // minimum of 100, frame 1 stays 100 ms and frame 2 stays 120 ms, giving changes at 100, 220
    // and 320. DelayAnimation 1 adds 20 ms before the first step, so the first change comes at 20
    // + 50 = 70. DelayAnimation 2 never starts on its own.
    const std::vector<Case> cases = {
        {"delay 0 frames change every 50 ms", {0, 0, 0}, 50, 0, 160, {{0, 1}, {50, 2}, {100, 3}, {150, 1}}},
        {"MinFrameDelay 10", {0, 0, 0}, 10, 0, 35, {{0, 1}, {10, 2}, {20, 3}, {30, 1}}},
        {"a 200 ms frame keeps 200 ms above MinFrameDelay", {200, 0}, 10, 0, 230, {{0, 1}, {200, 2}, {210, 1}}},
        {"MinFrameDelay above the frame's delay wins", {30, 120}, 100, 0, 330, {{0, 1}, {100, 2}, {220, 1}, {320, 2}}},
        {"DelayAnimation 1 starts playing 20 ms after the load", {0, 0}, 50, 1, 130, {{0, 1}, {70, 2}, {120, 1}}},
        {"DelayAnimation 2 waits", {0, 0}, 50, 2, 500, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.SetMinFrameDelay(c.minFrameDelay);
        player.SetDelayAnimation(c.delayAnimation);
        // The same player is reused across cases, and each load replaces the previous animation
        // and its timing.
        ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation(c.delays, 0)));
        EXPECT_EQ(Watch(c.watchMs), c.expect);
    }
}

TEST_F(GifPlayerTest, SettingsAreClampedOrIgnoredOutOfRange) {
    // The defaults are MinFrameDelay 50, fit stretch, no mirroring and the short start delay.
    EXPECT_EQ(player.MinFrameDelay(), 50);
    EXPECT_EQ(player.Stretch(), 1);
    EXPECT_EQ(player.Mirrored(), 0);
    EXPECT_EQ(player.DelayAnimation(), 1);
    // MinFrameDelay is clamped into 10..32700, while the out-of-range Stretch, Mirrored and
    // DelayAnimation values below are ignored and the old values kept.
    player.SetMinFrameDelay(1);
    EXPECT_EQ(player.MinFrameDelay(), 10);
    player.SetMinFrameDelay(40000);
    EXPECT_EQ(player.MinFrameDelay(), 32700);
    player.SetStretch(5);
    player.SetMirrored(-1);
    player.SetDelayAnimation(4);
    EXPECT_EQ(player.Stretch(), 1);
    EXPECT_EQ(player.Mirrored(), 0);
    EXPECT_EQ(player.DelayAnimation(), 1);
    // A negative loop count reads back as its magnitude: -3 gives 3.
    player.SetLoops(-3);
    EXPECT_EQ(player.Loops(), 3);
}

TEST_F(GifPlayerTest, ThreeLoopsOfFourFramesThenEmpty) {
    player.SetDelayAnimation(0);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0, 0, 0}, 3)));
    EXPECT_EQ(player.Loops(), 3);
    std::vector<int> remaining;
    Timeline seen{{0, Shown()}};
    remaining.push_back(player.LoopsRemaining());
    // Samples after each 50 ms step; with four 50 ms frames each play lasts 200 ms, so plays end
    // at 200, 400 and 600.
    for (int t = 50; t <= 700; t += 50) {
        sched.Advance(50);
        seen.emplace_back(t, Shown());
        remaining.push_back(player.LoopsRemaining());
    }
    const Timeline expect = {{0, 1},   {50, 2},  {100, 3}, {150, 4}, {200, 1}, {250, 2}, {300, 3}, {350, 4},
                             {400, 1}, {450, 2}, {500, 3}, {550, 4}, {600, 0}, {650, 0}, {700, 0}};
    EXPECT_EQ(seen, expect);
    // LoopsRemaining drops by one as each play completes and reads -1 once all plays are over.
    EXPECT_EQ(remaining, (std::vector<int>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, -1, -1, -1}));
    // Each completed play reports the frame count (4), and "ended" follows the third report.
    EXPECT_EQ(events, (std::vector<std::string>{"over 4", "over 4", "over 4", "ended"}));
    EXPECT_EQ(player.Action(), 0);
    EXPECT_TRUE(player.AnimatedGIF().empty());
    // Stopped is stopped: only a new load brings a frame back.
    player.SetAction(1);
    player.SetAction(4);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(GifPlayerTest, LoopCountComesFromTheFileAndCanBeChangedAfterTheLoad) {
    player.SetDelayAnimation(0);
    // NETSCAPE2.0 count 0: endless.
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0)));
    sched.Advance(5000);
    EXPECT_NE(Shown(), 0);
    EXPECT_EQ(player.LoopsRemaining(), 0);
    // One play wanted from now: ends when the current play completes.
    player.SetLoops(1);
    sched.Advance(100);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(events.back(), "ended");

    // A file without a loop block keeps the value set before.
    player.SetLoops(2);
    // Loops -1 writes no loop block, so the 2 set before the load stays. Two plays of 100 ms end
    // at exactly 200 ms: frame still up at 199, blank at 200.
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, -1)));
    EXPECT_EQ(player.Loops(), 2);
    EXPECT_EQ(player.LoopsRemaining(), 2);
    sched.Advance(199);
    EXPECT_NE(Shown(), 0);
    sched.Advance(1);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(GifPlayerTest, ASingleFrameIsShownAndNeverAnimates) {
    player.SetDelayAnimation(0);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0}, 0)));
    EXPECT_EQ(Shown(), 1);
    // A single frame reports "over 1" at once on load.
    EXPECT_EQ(events, (std::vector<std::string>{"over 1"}));
    // Play is refused here: Action stays 0 and no further event fires.
    player.SetAction(1);
    sched.Advance(1000);
    EXPECT_EQ(player.Action(), 0);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(GifPlayerTest, ActionsPauseStepRestartAndStop) {
    player.SetDelayAnimation(0);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0, 0}, 0)));
    // At 60 ms the first 50 ms change has happened, so frame 2 is up.
    sched.Advance(60);
    EXPECT_EQ(Shown(), 2);

    player.SetAction(2);  // pause
    EXPECT_EQ(player.Action(), 2);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 2);

    // Stepping advances one frame while staying paused; the wrap from the last frame back to frame
    // 1 does not count as a completed play.
    player.SetAction(3);  // step
    EXPECT_EQ(Shown(), 3);
    player.SetAction(3);  // after the last comes the first, and the play does not count
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(player.Action(), 2);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 1);

    // On resume the frame gets a full 50 ms counted from now, not the remainder of its earlier
    // time.
    player.SetAction(1);  // play on, the frame gets its whole time
    EXPECT_EQ(player.Action(), 1);
    sched.Advance(49);
    EXPECT_EQ(Shown(), 1);
    sched.Advance(1);
    EXPECT_EQ(Shown(), 2);

    // Restart goes back to frame 1 and leaves the player playing.
    player.SetAction(4);  // restart
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(player.Action(), 1);
    sched.Advance(50);
    EXPECT_EQ(Shown(), 2);

    player.SetAction(7);  // unknown: nothing
    EXPECT_EQ(player.Action(), 1);

    // Stop blanks the picture and resets the frame and loop counters.
    player.SetAction(0);  // stop: blank
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(player.CurrentFrame(), 0);
    EXPECT_EQ(player.LoopsRemaining(), -1);
    EXPECT_EQ(player.FrameCount(), 3);  // frames are kept until the next load
}

TEST_F(GifPlayerTest, HidingPausesAndShowingPlaysOn) {
    // DelayAnimation 2 holds frame 1 until the control is shown or Action 1 is set.
    player.SetDelayAnimation(2);  // waits for being shown or Action 1
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0)));
    player.SetVisible(false);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(pic.Visible());

    // Showing the control switches to playing (Action 1), and the frame gets a fresh 50 ms.
    player.SetVisible(true);
    EXPECT_EQ(player.Action(), 1);
    sched.Advance(50);
    EXPECT_EQ(Shown(), 2);

    // Hiding pauses (Action 2). Showing again resumes, and the next change comes 50 ms later.
    player.SetVisible(false);
    EXPECT_EQ(player.Action(), 2);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 2);
    player.SetVisible(true);
    sched.Advance(50);
    EXPECT_EQ(Shown(), 1);
}

TEST_F(GifPlayerTest, StretchSetsScalesAndSizesTheControl) {
    struct Case {
        std::string what;
        int stretch;
        double controlW, controlH;
        int canvasW, canvasH;
        double scaleX, scaleY;
        double sizedW, sizedH;
    };
    // The case names give the stretch codes: 0 clip, 1 fit, 2 fill, 3 shrink-only, 4 natural. Fit
    // with a 50x50 picture in 200x100 takes the smaller ratio, min(4, 2) = 2, on both axes and
    // sizes the control to 100x100. Shrink-only with 200x400 in 100x100 takes min(0.5, 0.25) =
    // 0.25, giving 50x100.
    const std::vector<Case> cases = {
        {"fit: 200x100 control, 100x100 picture", 1, 200, 100, 100, 100, 1, 1, 100, 100},
        {"fit grows a small picture", 1, 200, 100, 50, 50, 2, 2, 100, 100},
        {"shrink-only keeps a small picture at 1", 3, 200, 100, 50, 50, 1, 1, 50, 50},
        {"shrink-only shrinks a large picture", 3, 100, 100, 200, 400, 0.25, 0.25, 50, 100},
        {"fill stretches each way, control unchanged", 2, 200, 100, 50, 50, 4, 2, 200, 100},
        {"clip: scale 1, control unchanged by a load", 0, 200, 100, 50, 150, 1, 1, 200, 100},
        {"natural: control sized to the picture", 4, 200, 100, 30, 70, 1, 1, 30, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.SetStretch(c.stretch);
        // This resizes the control directly, not through the player, so the mode is applied only
        // by the load that follows.
        pic.Resize(c.controlW, c.controlH);
        ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0, c.canvasW, c.canvasH)));
        EXPECT_DOUBLE_EQ(player.DrawScaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(player.DrawScaleY(), c.scaleY);
        EXPECT_DOUBLE_EQ(pic.Geom().width, c.sizedW);
        EXPECT_DOUBLE_EQ(pic.Geom().height, c.sizedH);
        const LivePicture* lp = pictures.Find(player.LivePictureId());
        // The draw size is the canvas size times the scale on each axis.
        EXPECT_DOUBLE_EQ(lp->drawWidth, c.canvasW * c.scaleX);
        EXPECT_DOUBLE_EQ(lp->drawHeight, c.canvasH * c.scaleY);
        // Smoothing is on exactly when either scale differs from 1.
        EXPECT_EQ(lp->smooth, c.scaleX != 1 || c.scaleY != 1);
    }
}

TEST_F(GifPlayerTest, StretchChangesResizeAndKeepThePlayerGoing) {
    // A resize through the player applies the mode again.
    player.SetStretch(1);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0, 50, 50)));
    // Fit again: a 50x50 picture in 300x200 gets min(6, 4) = 4, so the control becomes 200x200.
    player.Resize(300, 200);
    EXPECT_DOUBLE_EQ(pic.Geom().width, 200);
    EXPECT_DOUBLE_EQ(player.DrawScaleX(), 4);

    // Clipping: a resize keeps the control no larger than the picture.
    player.SetStretch(0);
    // Clip leaves the scale at 1 and caps each side of the control at the picture size: width 300
    // becomes 50, height 20 stays.
    player.Resize(300, 20);
    EXPECT_DOUBLE_EQ(pic.Geom().width, 50);
    EXPECT_DOUBLE_EQ(pic.Geom().height, 20);
    EXPECT_DOUBLE_EQ(player.DrawScaleX(), 1);

    // Not yet started: the frame stays up and nothing starts.
    player.SetDelayAnimation(2);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0, 50, 50)));
    player.SetStretch(4);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(player.Action(), 0);
    // Natural size sizes the control to the 50-pixel picture, so the width stays 50.
    EXPECT_DOUBLE_EQ(pic.Geom().width, 50);

    // Playing: still playing afterwards.
    player.SetAction(1);
    // Changing the stretch while playing keeps the player playing, and the frame timer keeps
    // running.
    player.SetStretch(2);
    EXPECT_EQ(player.Action(), 1);
    sched.Advance(50);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(GifPlayerTest, MirroringFlipsThePictureAndTheStill) {
    // One 3x2 frame: a red pixel top-left, a transparent pixel bottom-right, white else.
    gif::EncodeFrame f;
    f.width = 3;
    f.height = 2;
    f.pixels = {0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000};
    const Bytes bytes = gif::EncodeGif({}, {f});
    // Mirrored 3 flips both ways, a half turn, so the red pixel moves to the last place and the
    // transparent one to the first.
    player.SetMirrored(3);  // stored while empty, applied at the load
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(bytes));
    const LivePicture* lp = pictures.Find(player.LivePictureId());
    EXPECT_EQ(lp->pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000}));

    // Mirrored 1 reverses each row only. The same LivePicture is rewritten, so the pointer taken
    // above still reads the new pixels.
    player.SetMirrored(1);
    EXPECT_EQ(lp->pixels, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0, 0xFFFFFFFF, 0xFFFFFFFF}));

    // The still is the frame alone, as shown.
    const gif::DecodeResult still = gif::Decode(player.AnimatedGIF());
    ASSERT_TRUE(still.Ok()) << still.error;
    ASSERT_EQ(still.image.frames.size(), 1u);
    const gif::Frame& s = still.image.frames[0];
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    std::vector<std::uint32_t> argb;
    // Decodes the way the live picture is built: the transparent index becomes 0, and any other
    // index becomes opaque with its palette RGB.
    for (const std::uint8_t i : s.indices) argb.push_back(i == s.transparentIndex ? 0 : 0xFF000000u | s.palette[i]);
    EXPECT_EQ(argb, lp->pixels);
}

TEST_F(GifPlayerTest, TheStillIsTheShownFrameInItsOwnSize) {
    // Frame 2 is a 1x1 blue dot at (2, 1) over frame 1.
    gif::EncodeFrame a;
    a.width = 4;
    a.height = 3;
    a.pixels.assign(12, 0xFF00FF00);
    gif::EncodeFrame b;
    b.left = 2;
    b.top = 1;
    b.width = 1;
    b.height = 1;
    b.pixels = {0xFF0000FF};
    player.SetDelayAnimation(0);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(gif::EncodeGif({}, {a, b})));
    sched.Advance(50);
    // The still holds frame 2's own 1x1 rectangle, not the whole canvas.
    const gif::DecodeResult still = gif::Decode(player.AnimatedGIF());
    ASSERT_TRUE(still.Ok()) << still.error;
    EXPECT_EQ(still.image.canvasWidth, 1);
    EXPECT_EQ(still.image.frames.at(0).palette.at(still.image.frames[0].indices.at(0)), 0x0000FFu);
    // While frame 2 is on screen the canvas shows both.
    const LivePicture* lp = pictures.Find(player.LivePictureId());
    EXPECT_EQ(lp->pixels.at(0), 0xFF00FF00u);
    // (2, 1) on a 4-wide canvas is index 1 * 4 + 2 = 6; frame 1 stays visible everywhere else.
    EXPECT_EQ(lp->pixels.at(1 * 4 + 2), 0xFF0000FFu);
}

TEST_F(GifPlayerTest, FailedLoadsLeaveThePlayerEmpty) {
    player.SetDelayAnimation(0);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0}, 0)));
    Bytes bad = Animation({0, 0}, 0);
    // Changing the version byte makes the header invalid, so the load must fail.
    bad[4] = '8';  // GIF88a
    EXPECT_FALSE(player.LoadAnimatedGIF_Array(bad));
    EXPECT_FALSE(player.LastError().empty());
    // A failed load clears the animation that was loaded before it rather than keeping it.
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(player.LoopsRemaining(), -1);
    sched.Advance(500);
    EXPECT_EQ(Shown(), 0);
    player.SetAction(1);
    // With nothing loaded, play cannot be set.
    EXPECT_EQ(player.Action(), 0);

    // Both a missing path and a directory must fail to load.
    EXPECT_FALSE(player.LoadAnimatedGIF_File("/nonexistent/zindle.gif"));
    EXPECT_FALSE(player.LoadAnimatedGIF_File(std::filesystem::temp_directory_path().string()));

    // Named after this process, so that runs side by side never write one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zindle_gif_player_test-" + std::to_string(::getpid()) + ".gif");
    {
        const Bytes good = Animation({0, 0}, 0);
        // The inner scope closes the stream, so the bytes are flushed to disk before the load
        // reads them.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    EXPECT_TRUE(player.LoadAnimatedGIF_File(path.string()));
    EXPECT_EQ(player.FrameCount(), 2);
    std::filesystem::remove(path);

    // An empty array is accepted as a request to drop the animation.
    EXPECT_TRUE(player.SetAnimatedGIF({}));  // dropping the animation
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(GifPlayerTest, RemoteLoads) {
    std::vector<std::string> remote;
    player.onRemoteLoadFailure = [&] { remote.push_back("failure"); };
    bool cancel = false;
    // The handler gets the canvas size and can cancel the load by setting its bool reference.
    player.onRemoteLoadComplete = [&](int w, int h, bool& c) {
        remote.push_back("complete " + std::to_string(w) + "x" + std::to_string(h));
        c = cancel;
    };
    const Bytes good = Animation({0, 0}, 0, 6, 5);
    Bytes broken = good;
    // Cut to 40 bytes, the header is still readable, so the complete event fires before the decode
    // fails.
    broken.resize(40);  // header fine, data cut

    struct Case {
        std::string what;
        std::optional<Bytes> body;
        bool cancel;
        std::vector<std::string> expect;
        int frames;
    };
    // Bodies of fewer than 15 bytes and bodies that are not a GIF fail without a complete event. A
    // cancel from the handler leaves the player empty without a failure event.
    const std::vector<Case> cases = {
        {"download failed", std::nullopt, false, {"failure"}, 0},
        {"fewer than 15 bytes", Bytes(good.begin(), good.begin() + 14), false, {"failure"}, 0},
        {"not a GIF", Bytes(20, 'x'), false, {"failure"}, 0},
        {"loads", good, false, {"complete 6x5"}, 2},
        {"cancelled by the handler", good, true, {"complete 6x5"}, 0},
        {"header fine but the file does not load", broken, false, {"complete 6x5", "failure"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty player with exactly one download queued.
        ASSERT_TRUE(player.SetAnimatedGIF({}));
        remote.clear();
        cancel = c.cancel;
        player.LoadAnimatedGIF_Remote("http://example.invalid/a.gif");
        ASSERT_EQ(fetch.pending.size(), 1u);
        fetch.Complete(c.body);
        EXPECT_EQ(remote, c.expect);
        EXPECT_EQ(player.FrameCount(), c.frames);
    }

    // An empty path does nothing; a download that cannot start fails at once.
    remote.clear();
    // An empty path starts no download and raises no event.
    player.LoadAnimatedGIF_Remote("");
    EXPECT_TRUE(fetch.pending.empty());
    fetch.refuse = true;
    // When the fetcher refuses, the failure is reported at once, without waiting for a callback.
    player.LoadAnimatedGIF_Remote("http://example.invalid/b.gif");
    EXPECT_EQ(remote, (std::vector<std::string>{"failure"}));
    fetch.refuse = false;

    // A later load wins over a download still on its way.
    remote.clear();
    player.LoadAnimatedGIF_Remote("http://example.invalid/c.gif");
    // The array load supersedes the pending download, so the later completion raises no event and
    // the three frames stay.
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0, 0}, 0)));
    fetch.Complete(good);
    EXPECT_TRUE(remote.empty());
    EXPECT_EQ(player.FrameCount(), 3);
}

TEST_F(GifPlayerTest, ADownloadFinishingAfterThePlayerIsGoneIsIgnored) {
    {
        // The player is destroyed while its download is still pending.
        GifPlayer other(win, win.Add("opPlayer", ControlKind::Picture), sched, pictures, &fetch);
        // FAIL inside the handler would fail this test if a completion reached a destroyed player.
        other.onRemoteLoadFailure = [] { FAIL() << "a destroyed player raised an event"; };
        other.LoadAnimatedGIF_Remote("http://example.invalid/a.gif");
    }
    ASSERT_EQ(fetch.pending.size(), 1u);
    // Completes the orphaned download with a failure, which would have raised onRemoteLoadFailure
    // had the player still existed.
    fetch.Complete(std::nullopt);
}

TEST_F(GifPlayerTest, PlayersAnimateIndependently) {
    platform::Control& pic2 = win.Add("opPlayer", ControlKind::Picture);
    GifPlayer other(win, pic2, sched, pictures);
    player.SetDelayAnimation(0);
    other.SetDelayAnimation(0);
    other.SetMinFrameDelay(30);
    ASSERT_TRUE(player.LoadAnimatedGIF_Array(Animation({0, 0, 0}, 0)));
    ASSERT_TRUE(other.LoadAnimatedGIF_Array(Animation({0, 0, 0}, 0)));
    // Each player publishes its own LivePicture and binds it to its own control.
    EXPECT_NE(player.LivePictureId(), other.LivePictureId());
    EXPECT_EQ(pic2.Picture(), other.LivePictureId());
    // At 50 ms per step the player moves once in 90 ms, to frame 2. The other steps at 30, 60 and
    // 90 ms, going 1, 2, 3 and back to 1.
    sched.Advance(90);
    EXPECT_EQ(player.CurrentFrame(), 2);
    EXPECT_EQ(other.CurrentFrame(), 1);  // 30, 60, 90: three steps
    // Pausing one player leaves the other running: after 120 ms it has taken four steps and shows
    // frame 2.
    player.SetAction(2);
    sched.Advance(30);
    EXPECT_EQ(player.CurrentFrame(), 2);
    EXPECT_EQ(other.CurrentFrame(), 2);
}

}  // namespace
}  // namespace zindle::media
