// The reference of the idle benchmark: a bare Qt event loop with one 50 ms timer that does
// nothing, on the same platform plugin as the client.

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start();
    return QApplication::exec();
}
