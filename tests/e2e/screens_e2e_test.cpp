// The table window on today's screens, read from the real client's state dump on an X
// server of the screen's size: the window lies on the screen, every shown control of the
// table lies inside the window, and the two scale factors are one. With the player's zoom
// kept in the settings file, the layout's pixels are that many screen pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

#include <cmath>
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
    std::string keptZoom = "";  // in the player's settings file, empty: no file
    double zoom = 1.0;          // the zoom the client runs at
};

std::string Name(const Screen& s) {
    std::string n = std::to_string(s.width) + "x" + std::to_string(s.height);
    if (!s.scaleFactor.empty()) n += "_at_" + std::to_string(static_cast<int>(std::stod(s.scaleFactor) * 100));
    if (!s.keptZoom.empty()) n += "_zoom_" + std::to_string(static_cast<int>(std::stod(s.keptZoom) * 100));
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
    const QString config = QString::fromStdString(runtime.Path()) + "/config";
    options.environment.emplace_back("XDG_CONFIG_HOME", config.toStdString());
    if (!p.keptZoom.empty()) {
        ASSERT_TRUE(QDir().mkpath(config + "/zindle"));
        QFile settings(config + "/zindle/settings.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray("[display]\nzoom=") + p.keptZoom.c_str() + "\n");
    }
    ClientProcess client(AliceLine(server.port),
                         runtime.Path() + "/state.json", options);
    // The play controls are placed once the window has shown.
    const auto laidOut = [&] { return ControlOf(Parse(client.Dump()), "MJ_Oper(26)")["width"].toDouble() > 0; };
    ASSERT_TRUE(WaitFor(laidOut, 20000)) << client.Stderr() << client.Dump().substr(0, 800);

    const QJsonObject d = Parse(client.Dump());
    const QJsonObject screen = d["screen"].toObject();
    const double ratio = p.scaleFactor.empty() ? 1.0 : std::stod(p.scaleFactor);
    EXPECT_DOUBLE_EQ(screen["pixelRatio"].toDouble(), ratio);
    EXPECT_DOUBLE_EQ(screen["zoom"].toDouble(), p.zoom);
    // Screen pixels per layout pixel: above 1 the renderer draws every picture from the
    // fine (2x) art.
    EXPECT_DOUBLE_EQ(screen["pixelRatio"].toDouble() * screen["zoom"].toDouble(), ratio * p.zoom);
    // Qt rounds a zoomed screen to whole layout pixels.
    const double screenWidth = std::floor(p.width / (ratio * p.zoom) + 0.5);
    const double screenHeight = std::floor(p.height / (ratio * p.zoom) + 0.5);
    EXPECT_NEAR(screen["width"].toDouble(), screenWidth, 1.0);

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
    EXPECT_LE(left + width, screen["width"].toDouble());
    EXPECT_LE(top + height, screen["height"].toDouble());
    // Centred: as much room on one side as on the other, to the pixel.
    EXPECT_NEAR(left, screen["width"].toDouble() - (left + width), 1.0);
    EXPECT_NEAR(top, screen["height"].toDouble() - (top + height), 1.0);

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

// Ctrl and minus on the zoomed table, then the frame's zoom button: each choice is kept in
// the settings file for the next start; the window stays at the zoom it started with.
TEST(ScreenZoom, TheKeyboardChoosesTheZoomOfTheNextStart) {
    ASSERT_TRUE(HaveXTools()) << "Xvfb and xdotool are needed (scripts/test.sh installs them)";
    RuntimeDir runtime;
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ASSERT_NE(server.port, 0);
    XDisplay display(2560, 1440);
    ASSERT_TRUE(display.Ready());
    const QString config = QString::fromStdString(runtime.Path()) + "/config";
    const QString path = config + "/zindle/settings.ini";
    ASSERT_TRUE(QDir().mkpath(config + "/zindle"));
    {
        QFile settings(path);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[display]\nzoom=1.5\n");
    }
    ClientOptions options;
    options.display = display.Name();
    options.environment.emplace_back("XDG_CONFIG_HOME", config.toStdString());
    ClientProcess client(AliceLine(server.port),
                         runtime.Path() + "/state.json", options);
    const auto laidOut = [&] { return ControlOf(Parse(client.Dump()), "MJ_Oper(26)")["width"].toDouble() > 0; };
    ASSERT_TRUE(WaitFor(laidOut, 20000)) << client.Stderr();

    // A click on the frame's bottom left corner (screen pixels: layout pixels x 1.5) makes
    // the table the window the keys go to.
    const QJsonObject w = WindowOf(Parse(client.Dump()), "MainForm");
    ASSERT_TRUE(display.Click((w["left"].toDouble() + 3) * 1.5, (w["top"].toDouble() + w["height"].toDouble() - 3) * 1.5));
    ASSERT_TRUE(display.Key("ctrl+minus"));
    const auto chosen = [&] { return Parse(client.Dump())["screen"].toObject()["chosenZoom"].toDouble() == 1.25; };
    EXPECT_TRUE(WaitFor(chosen, 10000)) << client.Dump().substr(0, 400);
    EXPECT_EQ(Parse(client.Dump())["screen"].toObject()["zoom"].toDouble(), 1.5);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("display/zoom").toString(), "1.25");

    // The frame's zoom button: one step larger again.
    const QJsonObject button = ControlOf(Parse(client.Dump()), "ImgZoom(0)");
    ASSERT_TRUE(button["visible"].toBool());
    ASSERT_TRUE(display.Click((w["left"].toDouble() + button["x"].toDouble() + button["width"].toDouble() / 2) * 1.5,
                              (w["top"].toDouble() + button["y"].toDouble() + button["height"].toDouble() / 2) * 1.5));
    const auto larger = [&] { return Parse(client.Dump())["screen"].toObject()["chosenZoom"].toDouble() == 1.5; };
    EXPECT_TRUE(WaitFor(larger, 10000)) << client.Dump().substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Today, Screens,
    ::testing::Values(Screen{1280, 720, "", 0.78125, false}, Screen{1366, 768, "", 1.0, false},
                      Screen{1920, 1080, "", 1.0, true}, Screen{2560, 1440, "", 1.0, true},
                      // 200 %: 1280 x 800 of the layout's pixels.
                      Screen{2560, 1600, "2", 1.0, true},
                      // The designed three.
                      Screen{800, 600, "", 0.78125, false}, Screen{1024, 768, "", 1.0, false},
                      Screen{1280, 1024, "", 1.0, true},
                      // The player's zoom: 2560 x 1440 at 1.5 is 1,707 x 960 of the layout's
                      // pixels, which hold the framed table.
                      Screen{2560, 1440, "", 1.0, true, "1.5", 1.5},
                      // A zoom kept from a larger screen that this one cannot hold: zoom 1.
                      Screen{1280, 1024, "", 1.0, true, "2", 1.0},
                      // Under the user's own factor the zoom multiplies it.
                      Screen{3840, 2160, "1.25", 1.0, true, "1.25", 1.25}),
    [](const ::testing::TestParamInfo<Screen>& i) { return Name(i.param); });

}  // namespace
}  // namespace zindle::e2e
