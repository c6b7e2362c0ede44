/*
 * Reports the primary screen's size, free area and pixel ratio, and keeps the zoom the program
 * runs at apart from the zoom the player chose. Every query goes through Primary, which finds no
 * screen unless the application is a QGuiApplication. Each query then falls back to the Screen
 * defaults or to a ratio of 1.0. Until SetZoom gives a settings file, ChooseZoom fails and leaves
 * the chosen zoom as it is.
 */
#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "platform/qt/zoom_settings.h"
#include "platform/zoom_steps.h"

namespace zindle::platform::qt {

namespace {

const QScreen* Primary() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    return QGuiApplication::primaryScreen();
}

}  // namespace

ScreenSize QtScreen::PrimarySize() const {
    ScreenSize size;
    const QScreen* screen = Primary();
    if (screen == nullptr) return size;
    const QRect geometry = screen->geometry();
    if (geometry.width() > 0 && geometry.height() > 0) {
        size.width = geometry.width();
        size.height = geometry.height();
    }
    return size;
}

ScreenArea QtScreen::AvailableArea() const {
    const QScreen* screen = Primary();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (area.width() <= 0 || area.height() <= 0) return Screen::AvailableArea();
    return {area.left(), area.top(), area.width(), area.height()};
}

double QtScreen::PixelRatio() const {
    const QScreen* screen = Primary();
    const double ratio = screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    // Qt's ratio already carries the running zoom, so it is divided out: a ratio of 3.0 at zoom
    // 1.5 gives 2.0.
    return ratio / zoom_;
}

void QtScreen::SetZoom(double running, const QString& settingsPath) {
    zoom_ = running > 0 ? running : 1.0;
    settingsPath_ = settingsPath;
    // The file may keep a zoom this screen could not take at the start.
    chosen_ = settingsPath_.isEmpty() ? zoom_ : ReadZoom(settingsPath_);
}

std::vector<double> QtScreen::ZoomSteps() const {
    const ScreenArea a = AvailableArea();
    // Steps are worked out for the area in unzoomed pixels: 1280x720 at zoom 1.5 becomes
    // 1920x1080.
    return ZoomStepsFor({0, 0, static_cast<int>(std::lround(a.width * zoom_)), static_cast<int>(std::lround(a.height * zoom_))});
}

bool QtScreen::ChooseZoom(double zoom) {
    // chosen_ changes only after the zoom has been written to the file.
    if (settingsPath_.isEmpty() || !WriteZoom(settingsPath_, zoom)) return false;
    chosen_ = zoom;
    return true;
}

}  // namespace zindle::platform::qt
