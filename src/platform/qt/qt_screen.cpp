#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>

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
    return screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

}  // namespace zindle::platform::qt
