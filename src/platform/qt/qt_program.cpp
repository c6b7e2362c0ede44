/*
 * Finds the program's folder and the folder for its data, and turns termination signals into a
 * callback on the event loop. The signal handler only writes the signal number into one end of a
 * socket pair and sets an alarm. A QSocketNotifier on the other end reads that byte on the event
 * loop and calls onTerminationRequest, or else Exit with 128 plus the signal number. Exit records
 * the code for main and queues QCoreApplication::exit.
 */
#include "platform/qt/qt_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMetaObject>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace zindle::platform::qt {

std::string QtProgram::Folder() const {
    // Without a QCoreApplication, the executable's path comes from the /proc link; if that cannot
    // be read, the result is an empty string.
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

std::string QtProgram::DataFolder() const { return DataFolderFor(Folder()); }

std::string QtProgram::DataFolderFor(const std::string& own) {
    const QFileInfo info(QString::fromStdString(own));
    // An empty `own` is never treated as installed and never chosen, so it always falls through to
    // the user's data folder.
    const bool installed = !own.empty() && QFileInfo::exists(QDir(info.filePath()).filePath(kInstalledMarker));
    if (!own.empty() && !installed && info.isDir() && info.isWritable()) return own;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // If there is no writable location, or it cannot be created, the result is an empty string.
    if (user.isEmpty() || !QDir().mkpath(user)) return {};
    return user.toStdString();
}

namespace {

// Written by the signal handler, read on the event loop.
int signalPipe[2] = {-1, -1};
constexpr unsigned kGoodbyeSeconds = 5;

void OnTerminationSignal(int signo) {
    const auto byte = static_cast<unsigned char>(signo);
    // write is allowed inside a signal handler, where most calls are not; its result is ignored.
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
    // The goodbye must not hang the process: SIGALRM's default action ends it.
    ::alarm(kGoodbyeSeconds);
}

}  // namespace

bool QtProgram::CatchTerminationSignals() {
    // A second call, or a call before the QCoreApplication exists, does nothing and returns false.
    if (signalPipe[0] >= 0 || QCoreApplication::instance() == nullptr) return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1) return;
        if (onTerminationRequest) {
            onTerminationRequest();
        } else {
            // For example, SIGTERM (15) with no handler set exits with code 143.
            Exit(128 + byte);
        }
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGHUP, &sa, nullptr) == 0 &&
           ::sigaction(SIGINT, &sa, nullptr) == 0;
}

void QtProgram::Exit(int code) {
    exitRequested_ = true;
    exitCode_ = code;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace zindle::platform::qt
