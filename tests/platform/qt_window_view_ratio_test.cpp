// The renderer on a screen with more pixels than the layout: ctest runs this program with
// QT_SCALE_FACTOR 2 and again with 1.5. Pictures come from the fine set (twice the pixels
// each way) and are never the designed pixels blown up.
#include "media/gif/gif_encoder.h"
#include "platform/qt/qt_resources.h"
#include "platform/qt/qt_window_view.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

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
