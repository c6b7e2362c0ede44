// Plays one file through QtSound for a moment, stops it and ends: the child process of the
// QtSound tests, run with an audio server that is not there or a file that is not a sound.
#include <QCoreApplication>
#include <QTimer>

#include "platform/qt/qt_sound.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    zindle::platform::qt::QtSound sound;
    sound.Open();
    sound.Play(argv[1], true);
    sound.SetGain(0.5);
    QTimer::singleShot(300, &app, [&] {
        sound.Stop();
        sound.Play(argv[1], false);
    });
    QTimer::singleShot(600, &app, [&] { app.quit(); });
    return QCoreApplication::exec();
}
