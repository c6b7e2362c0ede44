#include "platform/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstdio>

namespace zindle::platform::qt {

void QtDialogs::MessageBox(const std::string& title, const std::string& text) {
    const std::string line = "zindle: " + title + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);

    // Without a widget application (a console tool, a test without a screen) the line on
    // standard error is all there is.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;

    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok);
    bool timed = false;
    const int timeoutMs = qEnvironmentVariableIntValue("ZINDLE_DIALOG_TIMEOUT_MS", &timed);
    if (timed && timeoutMs >= 0) {
        QTimer::singleShot(timeoutMs, &box, [&box] {
            if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->click();
        });
    }
    box.exec();
}

}  // namespace zindle::platform::qt
