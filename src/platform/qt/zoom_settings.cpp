#include "platform/qt/zoom_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/zoom_steps.h"

namespace zindle::platform::qt {

namespace {

constexpr const char* kZoomKey = "display/zoom";

}  // namespace

QString SettingsFilePath() {
    // Read before the application object exists, so the folder is the generic one
    // (it follows XDG_CONFIG_HOME) with the program's name added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/zindle/settings.ini";
}

double ReadZoom(const QString& path) {
    if (!QFileInfo::exists(path)) return 1.0;
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return 1.0;
    return ParseZoom(settings.value(kZoomKey).toString().toStdString());
}

bool WriteZoom(const QString& path, double zoom) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kZoomKey, QString::number(zoom));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace zindle::platform::qt
