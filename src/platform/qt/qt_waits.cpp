#include "platform/qt/qt_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace zindle::platform::qt {

namespace {

// How often WaitUntil looks at its condition besides after each burst of events.
constexpr int kPollMs = 10;

// Once the application has been told to quit, every event loop returns at once. A caller
// that waits in a loop would then spin; instead the rest of the wait processes what is
// pending and sleeps in short steps.
bool FinishWithoutLoop(const QDeadlineTimer& deadline, const std::function<bool()>* done) {
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done != nullptr && (*done)()) return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kPollMs)));
    }
}

}  // namespace

void QtWaits::ProcessEventsFor(int ms) {
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(ms);
    loop.exec(QEventLoop::AllEvents);
    if (!deadline.hasExpired()) FinishWithoutLoop(deadline, nullptr);
}

bool QtWaits::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    if (timeoutMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return done();
    }
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(kPollMs);
    end.start(timeoutMs);
    loop.exec(QEventLoop::AllEvents);
    if (done()) return true;
    if (!deadline.hasExpired()) return FinishWithoutLoop(deadline, &done);
    return false;
}

void QtWaits::Block(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace zindle::platform::qt
