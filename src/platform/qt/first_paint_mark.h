#pragma once
// For the start-up benchmarks: writes the monotonic clock (CLOCK_MONOTONIC, nanoseconds)
// to a file the first time a widget is painted. Nothing happens without a file name.

#include <QObject>
#include <QString>

class QWidget;

namespace zindle::platform::qt {

class FirstPaintMark : public QObject {
public:
    FirstPaintMark(QWidget& widget, QString path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString path_;
    bool written_ = false;
};

}  // namespace zindle::platform::qt
