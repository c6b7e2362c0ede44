// The player's zoom in the settings file: read, written beside other settings, and a bad
// value counted as 1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/qt/qt_screen.h"
#include "platform/qt/zoom_settings.h"
#include "scoped_env.h"

namespace zindle::platform::qt {
namespace {

void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ZoomSettings, TheFileLivesInThePlayersConfigFolder) {
    QTemporaryDir dir;
    const testing::ScopedEnv config("XDG_CONFIG_HOME", dir.path().toStdString());
    EXPECT_EQ(SettingsFilePath(), dir.path() + "/zindle/settings.ini");
}

TEST(ZoomSettings, ReadsTheStoredStepAndCountsABadValueAsOne) {
    QTemporaryDir dir;
    EXPECT_EQ(ReadZoom(dir.path() + "/zindle/settings.ini"), 1.0) << "no file";
    const struct {
        QByteArray text;
        double zoom;
    } cases[] = {{"[display]\nzoom=1.5\n", 1.5},      {"[display]\r\nzoom=2\r\n", 2.0},
                 {"[display]\nzoom=1.25\n", 1.25},    {"[display]\nzoom=7\n", 1.0},
                 {"[display]\nzoom=huge\n", 1.0},     {"[display]\nzoom=\n", 1.0},
                 {"[display]\nzoom=1.5,2\n", 1.0},    {"[sound]\nzoom=1.5\n", 1.0},
                 {"\x01\xff[display\nzoom", 1.0}};
    int n = 0;
    for (const auto& k : cases) {
        // A file of its own for each case: one process reads each file's settings once.
        const QString path = dir.path() + "/" + QString::number(++n) + "/zindle/settings.ini";
        WriteText(path, k.text);
        EXPECT_EQ(ReadZoom(path), k.zoom) << k.text.toStdString();
    }
}

TEST(ZoomSettings, WritesTheZoomAndKeepsTheOtherSettings) {
    QTemporaryDir dir;
    // The folder does not exist yet.
    const QString path = dir.path() + "/config/zindle/settings.ini";
    WriteText(path, "[sound]\nvolume=40\n");
    ASSERT_TRUE(WriteZoom(path, 1.25));
    EXPECT_EQ(ReadZoom(path), 1.25);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("sound/volume").toInt(), 40);
    ASSERT_TRUE(WriteZoom(dir.path() + "/new/zindle/settings.ini", 2.0));
    EXPECT_EQ(ReadZoom(dir.path() + "/new/zindle/settings.ini"), 2.0);
}

TEST(ZoomSettings, AFileThatCannotBeWrittenIsReported) {
    QTemporaryDir dir;
    // A folder stands where the file would be.
    const QString path = dir.path() + "/zindle/settings.ini";
    QDir().mkpath(path);
    EXPECT_FALSE(WriteZoom(path, 1.5));
}

TEST(ZoomSettings, TheScreenKeepsTheChoiceForTheNextStartOnly) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/zindle/settings.ini";
    QtScreen screen;
    EXPECT_FALSE(screen.ChooseZoom(1.5)) << "no settings file: nothing can be kept";
    screen.SetZoom(1.25, path);
    ASSERT_TRUE(screen.ChooseZoom(1.5));
    EXPECT_EQ(screen.ChosenZoom(), 1.5);
    EXPECT_EQ(screen.Zoom(), 1.25);

    // A zoom the screen could not take at the start: the program runs at 1, the file
    // still names the player's choice.
    QtScreen next;
    next.SetZoom(1.0, path);
    EXPECT_EQ(next.ChosenZoom(), 1.5);
    EXPECT_EQ(next.Zoom(), 1.0);
}

}  // namespace
}  // namespace zindle::platform::qt
