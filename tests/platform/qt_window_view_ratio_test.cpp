// The renderer on a screen with more pixels than the layout: ctest runs this program with
// QT_SCALE_FACTOR 2 and again with 1.5. Pictures come from the fine set (twice the pixels
// each way) and are never the designed pixels blown up.
#include "media/gif/gif_encoder.h"
#include "media/gif_player.h"
#include "media/program_animation.h"
#include "platform/qt/qt_resources.h"
#include "platform/qt/qt_timer_factory.h"
#include "platform/qt/qt_window_view.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace zindle::platform::qt {
namespace {

// A horizontal ramp, `step` per pixel, in one channel (shift 16 red, 8 green).
std::vector<std::uint8_t> Ramp(int width, int height, int step, int shift) {
    media::gif::EncodeFrame frame;
    frame.width = width;
    frame.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) frame.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * step) << shift);
    }
    media::gif::EncodeOptions options;
    options.canvasWidth = width;
    options.canvasHeight = height;
    return media::gif::EncodeGif(options, {frame});
}

// Picture 7: a red ramp at the designed size (20 x 10), a green one with twice the pixels.
class RampResources final : public Resources {
public:
    std::optional<std::vector<std::uint8_t>> Load(const std::string&, int id) const override {
        if (id != 7) return std::nullopt;
        return Ramp(20, 10, 12, 16);
    }
    std::optional<std::vector<std::uint8_t>> LoadFine(const std::string&, int id) const override {
        if (id != 7) return std::nullopt;
        return Ramp(40, 20, 6, 8);
    }
};

// Animation 8: two frames of a ramp climbing with every column. The designed GIF is
// 30 x 12 with a red ramp, 8 a pixel; the fine one 60 x 24 with a green ramp, 4 a pixel,
// and a little red in its odd rows, so that no two neighbouring fine pixels are alike
// either way. The second frame adds blue.
std::vector<std::uint8_t> RampAnimation(int density) {
    std::vector<media::gif::EncodeFrame> frames(2);
    const int w = 30 * density;
    const int h = 12 * density;
    const int step = 8 / density;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        media::gif::EncodeFrame& f = frames[i];
        f.width = w;
        f.height = h;
        f.delayMs = 500;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t ramp = static_cast<std::uint32_t>(x * step);
                const std::uint32_t shade = density == 1 ? ramp << 16 : ramp << 8 | static_cast<std::uint32_t>(y % 2 * 40) << 16;
                f.pixels.push_back(0xFF000000u | shade | (i == 0 ? 0u : 0xC0u));
            }
        }
    }
    media::gif::EncodeOptions options;
    options.loops = 0;
    return media::gif::EncodeGif(options, frames);
}

class AnimationResources final : public Resources {
public:
    std::optional<std::vector<std::uint8_t>> Load(const std::string&, int id) const override {
        if (id != 8) return std::nullopt;
        return RampAnimation(1);
    }
    std::optional<std::vector<std::uint8_t>> LoadFine(const std::string&, int id) const override {
        if (id != 8) return std::nullopt;
        return RampAnimation(2);
    }
};

double Ratio() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor != nullptr ? std::atof(factor) : 1.0;
}

class RatioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(Ratio(), 1.0) << "runs with QT_SCALE_FACTOR above 1 (ctest sets 2 and 1.5)";
        model_.SetGeometry({0, 0, 200, 120});
        model_.SetVisible(true);
    }
    QImage Shot(const Resources& resources) {
        QtWindowView view(model_, resources);
        view.Sync();
        QImage shot = view.grab().toImage();
        EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), Ratio()) << "the screen's pixels";
        return shot;
    }
    Window model_{"table"};
};

TEST_F(RatioTest, PicturesComeFromTheFineSetScaledSmoothly) {
    RampResources resources;
    Control& plain = model_.Add("Plain", ControlKind::Image);
    plain.SetGeometry({10, 10, 20, 10});
    plain.SetPicture(7);
    Control& stretched = model_.Add("Stretched", ControlKind::Image);
    stretched.SetGeometry({10, 40, 40, 20});
    stretched.SetPicture(7);
    stretched.SetStretch(true);
    const QImage shot = Shot(resources);
    const double r = Ratio();
    for (const int top : {10, 40}) {
        const int y = static_cast<int>((top + 5) * r);
        const int first = static_cast<int>(std::ceil(10 * r)) + 1;
        const int last = static_cast<int>(std::floor((top == 10 ? 30 : 50) * r)) - 2;
        int previous = -1;
        for (int x = first; x <= last; ++x) {
            const QRgb p = shot.pixel(x, y);
            EXPECT_LT(qRed(p), 8) << "the fine (green) picture, not the designed (red) one, at x " << x;
            // A picture blown up repeats screen columns; the fine one, scaled smoothly,
            // climbs at every column.
            if (previous >= 0) {
                EXPECT_GT(qGreen(p), previous) << "column " << x << " of the row at " << top;
            }
            previous = qGreen(p);
        }
    }
}

TEST_F(RatioTest, APictureMissingFromTheFineSetIsTheDesignedOne) {
    class DesignedOnly final : public Resources {
    public:
        std::optional<std::vector<std::uint8_t>> Load(const std::string&, int) const override { return Ramp(20, 10, 12, 16); }
    } resources;
    Control& plain = model_.Add("Plain", ControlKind::Image);
    plain.SetGeometry({10, 10, 20, 10});
    plain.SetPicture(7);
    const QImage shot = Shot(resources);
    EXPECT_GT(qRed(shot.pixel(static_cast<int>(25 * Ratio()), static_cast<int>(15 * Ratio()))), 100);
}

// An animated picture, loaded as the game loads it on this screen and played through its
// frames, is drawn from the fine frames at the designed picture's place and size.
TEST_F(RatioTest, AnAnimatedPictureIsDrawnFromItsFineFrames) {
    class RatioScreen final : public Screen {
    public:
        ScreenSize PrimarySize() const override { return {1024, 768}; }
        double PixelRatio() const override { return Ratio(); }
    } screen;
    AnimationResources resources;
    QtTimerFactory timers;
    media::LivePictures live;
    Control& shown = model_.Add("result", ControlKind::Picture);
    shown.SetGeometry({20, 30, 1, 1});
    media::GifPlayer player(model_, shown, timers, live);
    player.SetStretch(4);
    player.SetDelayAnimation(2);
    ASSERT_TRUE(media::LoadProgramAnimation(player, resources, screen, 8));
    EXPECT_EQ(player.Density(), 2) << "the fine frames on this screen";
    EXPECT_EQ(shown.Geom().width, 30) << "laid out at the designed size";
    EXPECT_EQ(shown.Geom().height, 12);
    const double r = Ratio();
    for (const int frame : {1, 2}) {
        SCOPED_TRACE(frame);
        if (frame == 2) player.SetAction(3);  // one step on
        ASSERT_EQ(player.CurrentFrame(), frame);
        QtWindowView view(model_, resources);
        view.SetLivePictures(&live);
        view.Sync();
        const QImage shot = view.grab().toImage();
        // Inside the picture (a screen pixel in from its edges): the fine frame, climbing
        // at every screen column and differing between neighbouring rows, where the
        // designed frame blown up would repeat each of its pixels over 2 x 2 (or 1.5 x 1.5).
        const int first = static_cast<int>(std::ceil(20 * r)) + 1;
        const int last = static_cast<int>(std::floor(50 * r)) - 2;
        const int y = static_cast<int>(std::ceil(30 * r)) + 2;
        int previous = -1;
        int rowsDiffer = 0;
        for (int x = first; x <= last; ++x) {
            const QRgb p = shot.pixel(x, y);
            EXPECT_EQ(qBlue(p) > 96, frame == 2) << "column " << x << " shows frame " << frame;
            EXPECT_LT(qRed(p), 48) << "column " << x << ": the fine frame, not the designed (red) one";
            if (previous >= 0) EXPECT_GT(qGreen(p), previous) << "column " << x;
            previous = qGreen(p);
            rowsDiffer += qRed(shot.pixel(x, y)) != qRed(shot.pixel(x, y + 1)) ? 1 : 0;
        }
        EXPECT_GT(rowsDiffer * 2, last - first) << "neighbouring screen rows hold different fine rows";
    }
}

// The game's own artwork: the button bar, a portrait and a phrase button drawn at the
// screen's pixels, not in blocks of one colour.
TEST_F(RatioTest, TheGamesPicturesAreDrawnFromTheirFineArt) {
    QtResources resources(ZINDLE_PICTURES_2X);
    struct Shown {
        int id;
        Geometry at;
    };
    const Shown shown[] = {{103, {0, 0, 60, 30}}, {191, {70, 0, 85, 90}}, {101, {0, 40, 50, 30}}};
    for (const Shown& s : shown) {
        ASSERT_TRUE(resources.LoadFine("GIF", s.id)) << "picture " << s.id << " has fine art";
        Control& c = model_.Add("Pic", ControlKind::Image, s.id);
        c.SetGeometry(s.at);
        c.SetPicture(s.id);
        c.SetStretch(true);
    }
    const QImage shot = Shot(resources);
    const double r = Ratio();
    for (const Shown& s : shown) {
        // Blocks of 2 x 2 screen pixels (at 1.5, of 3 x 3: one designed pixel each) that
        // are not of one colour: a picture blown up has none.
        const int block = r >= 2 ? 2 : 3;
        int mixed = 0;
        int blocks = 0;
        const int x0 = static_cast<int>(s.at.left * r);
        const int y0 = static_cast<int>(s.at.top * r);
        for (int by = y0; by + block <= y0 + static_cast<int>(s.at.height * r); by += block) {
            for (int bx = x0; bx + block <= x0 + static_cast<int>(s.at.width * r); bx += block) {
                ++blocks;
                const QRgb first = shot.pixel(bx, by);
                bool same = true;
                for (int dy = 0; dy < block && same; ++dy) {
                    for (int dx = 0; dx < block && same; ++dx) same = shot.pixel(bx + dx, by + dy) == first;
                }
                mixed += same ? 0 : 1;
            }
        }
        EXPECT_GT(mixed * 20, blocks) << "picture " << s.id << ": " << mixed << " of " << blocks
                                      << " blocks hold more than one colour";
    }
}

}  // namespace
}  // namespace zindle::platform::qt
