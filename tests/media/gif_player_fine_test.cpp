// A GIF painted with twice the pixels each way, loaded at density 2, plays exactly as its
// designed GIF: the same layout sizes, control, frames, timing and events; only the live
// picture holds finer pixels.
#include "media/gif_player.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "media/gif/gif_encoder.h"
#include "support/fake_platform.h"

namespace zindle::media {
namespace {

using platform::ControlKind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kClear = 0;

// Three frames on a 7 x 5 canvas, looped twice: a whole picture with a transparent
// corner, a patch put back afterwards and a strip cleared afterwards, so that timing,
// disposal and transparency all come into play.
std::vector<gif::EncodeFrame> DesignedFrames() {
    std::vector<gif::EncodeFrame> frames(3);
    frames[0] = {0, 0, 7, 5, {}, 0, gif::Disposal::None};
    for (int i = 0; i < 35; ++i) frames[0].pixels.push_back(i == 0 ? kClear : 0xFF000000u | static_cast<std::uint32_t>(i * 0x070503));
    frames[1] = {2, 1, 3, 3, std::vector<std::uint32_t>(9, 0xFFFF0000u), 120, gif::Disposal::Previous};
    frames[1].pixels[4] = 0xFF00FF00u;
    frames[2] = {0, 3, 7, 2, std::vector<std::uint32_t>(14, 0xFF0000FFu), 30, gif::Disposal::Background};
    frames[2].pixels[13] = kClear;
    return frames;
}

// Every pixel of a frame as a 2 x 2 block, its place and size doubled.
std::vector<gif::EncodeFrame> Doubled(const std::vector<gif::EncodeFrame>& frames) {
    std::vector<gif::EncodeFrame> out;
    for (const gif::EncodeFrame& f : frames) {
        gif::EncodeFrame d = f;
        d.left *= 2;
        d.top *= 2;
        d.width *= 2;
        d.height *= 2;
        d.pixels.clear();
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) d.pixels.push_back(f.pixels[static_cast<std::size_t>((y / 2) * f.width + x / 2)]);
        }
        out.push_back(std::move(d));
    }
    return out;
}

Bytes Encode(const std::vector<gif::EncodeFrame>& frames) {
    gif::EncodeOptions o;
    o.loops = 2;
    return gif::EncodeGif(o, frames);
}

// One player with its control and what it reported.
struct Rig {
    Rig(platform::Window& win, const char* name, platform::TimerFactory& timers, LivePictures& pictures)
        : pic(win.Add(name, ControlKind::Picture)), player(win, pic, timers, pictures) {
        player.onReportOver = [this](int f) { events += " over" + std::to_string(f); };
        player.onLoopsEnded = [this] { events += " ended"; };
    }
    // What the game code can see of the player, one line.
    std::string State() const {
        std::ostringstream s;
        const platform::Geometry& g = pic.Geom();
        s << "control " << g.left << "," << g.top << " " << g.width << "x" << g.height << " picture "
          << player.ActualWidth() << "x" << player.ActualHeight() << " scale " << player.DrawScaleX() << ","
          << player.DrawScaleY() << " frame " << player.CurrentFrame() << "/" << player.FrameCount() << " action "
          << player.Action() << " loops " << player.LoopCount() << " remaining " << player.LoopsRemaining()
          << " events" << events;
        return s.str();
    }
    platform::Control& pic;
    GifPlayer player;
    std::string events;
};

class FineGif : public ::testing::Test {
protected:
    // The fine live picture is the designed one with every pixel doubled, drawn at the
    // same size.
    void ExpectSamePicture(const std::string& when) {
        SCOPED_TRACE(when);
        const LivePicture* d = pictures.Find(designed.player.LivePictureId());
        const LivePicture* f = pictures.Find(fine.player.LivePictureId());
        ASSERT_NE(d, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->width, 2 * d->width);
        ASSERT_EQ(f->height, 2 * d->height);
        EXPECT_DOUBLE_EQ(f->drawWidth, d->drawWidth);
        EXPECT_DOUBLE_EQ(f->drawHeight, d->drawHeight);
        if (d->width > 0) EXPECT_TRUE(f->smooth) << "finer pixels than drawn are averaged where they do not land 1:1";
        int wrong = 0;
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) {
                const auto at = [](const LivePicture* p, int px, int py) { return p->pixels[static_cast<std::size_t>(py * p->width + px)]; };
                wrong += at(f, x, y) != at(d, x / 2, y / 2) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "fine pixels that are not their designed pixel";
    }

    testing::FakeClock clock;
    testing::FakeScheduler sched{clock};
    platform::Window win{"MainForm"};
    LivePictures pictures;
    Rig designed{win, "result", sched, pictures};
    Rig fine{win, "fine", sched, pictures};
};

TEST_F(FineGif, PlaysExactlyAsTheDesignedGif) {
    struct Case {
        std::string what;
        int stretch;
        double controlW, controlH;
        int mirrored;
        int delayAnimation;
    };
    const std::vector<Case> cases = {
        {"fit grows the picture", 1, 100, 100, 0, 1},
        {"natural size from a small control", 4, 3, 3, 0, 0},
        {"shrink only, smaller control", 3, 4, 4, 2, 1},
        {"fill, mirrored both ways", 2, 30, 7, 3, 0},
        {"clip, mirrored left-right", 0, 5, 9, 1, 1},
    };
    const Bytes designedGif = Encode(DesignedFrames());
    const Bytes fineGif = Encode(Doubled(DesignedFrames()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Rig* r : {&designed, &fine}) {
            r->events.clear();
            r->player.SetStretch(c.stretch);
            r->player.SetMirrored(c.mirrored);
            r->player.SetDelayAnimation(c.delayAnimation);
            r->pic.SetGeometry({10, 20, c.controlW, c.controlH});
        }
        ASSERT_TRUE(designed.player.LoadAnimatedGIF_Array(designedGif));
        ASSERT_TRUE(fine.player.LoadAnimatedGIF_Array(fineGif, platform::Resources::kFineDensity))
            << fine.player.LastError();
        EXPECT_EQ(fine.player.Density(), 2);
        EXPECT_EQ(fine.State(), designed.State()) << "after the load";
        ExpectSamePicture("after the load");
        // Two loops of 50 + 120 + 50 ms, a resize in the middle of the first.
        std::vector<std::string> seen{designed.State()};
        for (int t = 1; t <= 500; ++t) {
            if (t == 100) {
                designed.player.Resize(37, 23);
                fine.player.Resize(37, 23);
            }
            sched.Advance(1);
            ASSERT_EQ(fine.State(), designed.State()) << "at " << t << " ms";
            if (designed.State() != seen.back()) {
                seen.push_back(designed.State());
                ExpectSamePicture("at " + std::to_string(t) + " ms");
            }
        }
        // The comparison is worth something only if the animation did play through.
        EXPECT_GE(seen.size(), 6u);
        EXPECT_NE(designed.events.find("over3 over3 ended"), std::string::npos) << designed.events;
    }
}

TEST_F(FineGif, ACanvasThatIsNoWholeNumberOfLayoutPixelsDoesNotLoad) {
    struct Case {
        std::string what;
        int w, h, density;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"odd width", 7, 4, 2, "7 x 4 is no whole number of layout pixels at density 2"},
        {"odd height", 6, 5, 2, "6 x 5 is no whole number"},
        {"density 0", 6, 4, 0, "density 0 is below 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gif::EncodeFrame good{0, 0, 6, 4, std::vector<std::uint32_t>(24, 0xFF445566u)};
        ASSERT_TRUE(fine.player.LoadAnimatedGIF_Array(Encode({good, good}), 2)) << "a good fine GIF first";
        const gif::EncodeFrame f{0, 0, c.w, c.h, std::vector<std::uint32_t>(static_cast<std::size_t>(c.w * c.h), 0xFF112233u)};
        EXPECT_FALSE(fine.player.LoadAnimatedGIF_Array(Encode({f, f}), c.density));
        EXPECT_NE(fine.player.LastError().find(c.reason), std::string::npos) << fine.player.LastError();
        EXPECT_EQ(fine.player.FrameCount(), 0) << "left empty";
        EXPECT_EQ(fine.player.Density(), 1);
        EXPECT_EQ(pictures.Find(fine.player.LivePictureId())->width, 0) << "nothing shown";
        EXPECT_FALSE(fine.player.SetAnimatedGIF(Encode({f, f}), c.density));
    }
}

}  // namespace
}  // namespace zindle::media
