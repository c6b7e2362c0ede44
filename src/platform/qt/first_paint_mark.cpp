/*
 * Watches a widget through an event filter and, on its first paint, writes the monotonic time in
 * nanoseconds as decimal text to the given file, then stops watching.
 */
#include "platform/qt/first_paint_mark.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

#include <time.h>

namespace zindle::platform::qt {

FirstPaintMark::FirstPaintMark(QWidget& widget, QString path) : QObject(&widget), path_(std::move(path)) {
    if (!path_.isEmpty()) widget.installEventFilter(this);
}

bool FirstPaintMark::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !written_) {
        written_ = true;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const qint64 ns = static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::number(ns));
        watched->removeEventFilter(this);
    }
    // Returning false lets every event, the first paint included, reach the widget unchanged.
    return false;
}

}  // namespace zindle::platform::qt
