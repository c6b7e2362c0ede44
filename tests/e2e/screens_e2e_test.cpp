// The table window on today's screens, read from the real client's state dump on an X
// server of the screen's size: the window lies on the screen, every shown control of the
// table lies inside the window, and the two scale factors are one.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <utility>
#include <vector>

#include "dump_json.h"
#include "peers.h"

namespace zindle::e2e {
namespace {

struct Screen {
    int width;
    int height;
    std::string scaleFactor;  // QT_SCALE_FACTOR, empty: none
    double scale;             // the table's scale factors
    bool framed;
};

std::string Name(const Screen& s) {
    std::string n = std::to_string(s.width) + "x" + std::to_string(s.height);
    if (!s.scaleFactor.empty()) n += "_at_" + std::to_string(static_cast<int>(std::stod(s.scaleFactor) * 100));
    return n;
}

class Screens : public ::testing::TestWithParam<Screen> {
protected:
    RuntimeDir runtime;
};

TEST_P(Screens, TheWindowAndItsControlsLieOnTheScreen) {
    ASSERT_TRUE(HaveXTools()) << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
    const Screen& p = GetParam();
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ASSERT_NE(server.port, 0);
    XDisplay display(p.width, p.height);
    ASSERT_TRUE(display.Ready());
    ClientOptions options;
    options.display = display.Name();
    if (!p.scaleFactor.empty()) options.environment.emplace_back("QT_SCALE_FACTOR", p.scaleFactor);
    ClientProcess client("alice$secret$127.0.0.1$" + std::to_string(server.port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$",
                         runtime.Path() + "/state.json", options);
    // The play controls are placed once the window has shown.
    const auto laidOut = [&] { return ControlOf(Parse(client.Dump()), "MJ_Oper(26)")["width"].toDouble() > 0; };
    ASSERT_TRUE(WaitFor(laidOut, 20000)) << client.Stderr() << client.Dump().substr(0, 800);

    const QJsonObject d = Parse(client.Dump());
    const QJsonObject screen = d["screen"].toObject();
    const double ratio = p.scaleFactor.empty() ? 1.0 : std::stod(p.scaleFactor);
    EXPECT_DOUBLE_EQ(screen["pixelRatio"].toDouble(), ratio);
    const double screenWidth = p.width / ratio;
    const double screenHeight = p.height / ratio;
    EXPECT_DOUBLE_EQ(screen["width"].toDouble(), screenWidth);

    const QJsonObject table = TableOf(d);
    EXPECT_EQ(table["scaleX"].toDouble(), p.scale);
    EXPECT_EQ(table["scaleY"].toDouble(), p.scale);
    EXPECT_EQ(table["framed"].toBool(), p.framed);

    const QJsonObject w = WindowOf(d, "MainForm");
    const double left = w["left"].toDouble();
    const double top = w["top"].toDouble();
    const double width = w["width"].toDouble();
    const double height = w["height"].toDouble();
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + width, screenWidth);
    EXPECT_LE(top + height, screenHeight);
    // Centred: as much room on one side as on the other, to the pixel.
    EXPECT_NEAR(left, screenWidth - (left + width), 1.0);
    EXPECT_NEAR(top, screenHeight - (top + height), 1.0);

    int shown = 0;
    for (const auto value : w["controls"].toArray()) {
        const QJsonObject c = value.toObject();
        const double cw = c["width"].toDouble();
        const double ch = c["height"].toDouble();
        if (!c["visible"].toBool() || cw <= 0 || ch <= 0) continue;
        ++shown;
        const std::string name = c["name"].toString().toStdString();
        EXPECT_GE(c["x"].toDouble(), 0) << name;
        EXPECT_GE(c["y"].toDouble(), 0) << name;
        EXPECT_LE(c["x"].toDouble() + cw, width + 1e-6) << name;
        EXPECT_LE(c["y"].toDouble() + ch, height + 1e-6) << name;
    }
    EXPECT_GT(shown, 30) << "the table's controls are in the dump";
}

INSTANTIATE_TEST_SUITE_P(
    Today, Screens,
    ::testing::Values(Screen{1280, 720, "", 0.78125, false}, Screen{1366, 768, "", 1.0, false},
                      Screen{1920, 1080, "", 1.0, true}, Screen{2560, 1440, "", 1.0, true},
                      // 200 %: 1280 x 800 of the layout's pixels.
                      Screen{2560, 1600, "2", 1.0, true},
                      // The designed three.
                      Screen{800, 600, "", 0.78125, false}, Screen{1024, 768, "", 1.0, false},
                      Screen{1280, 1024, "", 1.0, true}),
    [](const ::testing::TestParamInfo<Screen>& i) { return Name(i.param); });

}  // namespace
}  // namespace zindle::e2e
