/*
 * Shows one message box through QtDialogs with a 300 ms timeout taken from
 * ZINDLE_DIALOG_TIMEOUT_MS and inspects it while it is up. A single-shot timer at 50 ms reads the
 * active modal box's title, text, icon and buttons. A second one at 10 s closes any modal widget
 * by force and flags it, so a box that never closes itself fails the test instead of hanging it.
 * MessageBox blocks until the box is gone, so the elapsed time and the captured stderr line are
 * checked afterwards.
 */
#include "platform/qt/qt_dialogs.h"

#include "scoped_env.h"
#include "stderr_capture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace zindle::platform::qt {
namespace {

TEST(QtDialogs, BoxIsShownThenClosesItselfAfterTheTimeout) {
    testing::ScopedEnv timeout("ZINDLE_DIALOG_TIMEOUT_MS", std::string("300"));
    const std::string title = "\xE6\x8F\x90\xE7\xA4\xBA";  // 提示
    const std::string text = "Connection lost\nplease log in again";

    // Look at the box while it is up; close it by force if it never closes itself.
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    bool seenOk = false;
    bool forced = false;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenOk = box->standardButtons() == QMessageBox::Ok;
        }
    });
    QTimer::singleShot(10000, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            forced = true;
            w->close();
        }
    });

    testing::StderrCapture err;
    QElapsedTimer took;
    took.start();
    QtDialogs().MessageBox(title, text);
    const qint64 elapsed = took.elapsed();
    const std::string said = err.Take();

    EXPECT_FALSE(forced);
    // 250 leaves a 50 ms margin under the 300 ms timeout.
    EXPECT_GE(elapsed, 250);
    EXPECT_EQ(seenTitle, QString::fromUtf8(title.c_str()));
    EXPECT_EQ(seenText, QString::fromUtf8(text.c_str()));
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
    EXPECT_TRUE(seenOk);
    EXPECT_NE(said.find("zindle: " + title + ": " + text + "\n"), std::string::npos) << said;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace zindle::platform::qt
