#include "platform/qt/qt_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace zindle::platform::qt {

ScreenSize QtScreen::PrimarySize() const {
    ScreenSize size;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return size;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return size;
    const QRect geometry = screen->geometry();
    if (geometry.width() > 0 && geometry.height() > 0) {
        size.width = geometry.width();
        size.height = geometry.height();
    }
    return size;
}

}  // namespace zindle::platform::qt
