/*
 * Sets QT_SCALE_FACTOR before the application object exists, to the user's own factor times the
 * player's saved zoom. After the application is made, it checks that zoom against the steps the
 * primary screen allows. DropZoom and RestoreUserFactor put the variable back to the user's own
 * text, or unset it. ApplyZoomBeforeStart must run before the QApplication is made and
 * ZoomFitsScreen after it.
 */
#include "platform/qt/start_zoom.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "platform/qt/zoom_settings.h"
#include "platform/zoom_steps.h"

namespace zindle::platform::qt {

namespace {

constexpr const char* kScaleFactorVariable = "QT_SCALE_FACTOR";

void SetFactor(double factor) { qputenv(kScaleFactorVariable, QByteArray::number(factor, 'g', 8)); }

}  // namespace

StartZoom ApplyZoomBeforeStart() {
    StartZoom z;
    z.settingsPath = SettingsFilePath();
    z.userSetFactor = qEnvironmentVariableIsSet(kScaleFactorVariable);
    if (z.userSetFactor) {
        z.userText = qgetenv(kScaleFactorVariable);
        bool ok = false;
        const double user = qEnvironmentVariable(kScaleFactorVariable).toDouble(&ok);
        // Qt itself ignores a factor it cannot read.
        if (ok && user > 0) z.userFactor = user;
    }
    z.zoom = ReadZoom(z.settingsPath);
    // At zoom 1 the variable is left as the user had it; otherwise, for example, a user factor of
    // 1.5 and a zoom of 2 give 3.
    if (z.zoom != 1.0) SetFactor(z.userFactor * z.zoom);
    return z;
}

bool ZoomFitsScreen(const StartZoom& z) {
    if (z.zoom == 1.0) return true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    // The available area in pixels of zoom 1.
    const QRect area = screen->availableGeometry();
    const ScreenArea unzoomed{0, 0, static_cast<int>(std::lround(area.width() * z.zoom)),
                              static_cast<int>(std::lround(area.height() * z.zoom))};
    const auto steps = ZoomStepsFor(unzoomed);
    // The zoom counts as fitting only when it equals one of the screen's steps exactly.
    return std::find(steps.begin(), steps.end(), z.zoom) != steps.end();
}

void DropZoom(StartZoom& z) {
    z.zoom = 1.0;
    RestoreUserFactor(z);
}

void RestoreUserFactor(const StartZoom& z) {
    if (z.userSetFactor) {
        qputenv(kScaleFactorVariable, z.userText);
    } else {
        qunsetenv(kScaleFactorVariable);
    }
}

}  // namespace zindle::platform::qt
