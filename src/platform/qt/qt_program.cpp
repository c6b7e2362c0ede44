#include "platform/qt/qt_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMetaObject>

#include <filesystem>
#include <system_error>

namespace zindle::platform::qt {

std::string QtProgram::Folder() const {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

std::string QtProgram::DataFolder() const { return DataFolderFor(Folder()); }

std::string QtProgram::DataFolderFor(const std::string& own) {
    const QFileInfo info(QString::fromStdString(own));
    if (!own.empty() && info.isDir() && info.isWritable()) return own;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty() || !QDir().mkpath(user)) return {};
    return user.toStdString();
}

void QtProgram::Exit(int code) {
    exitRequested_ = true;
    exitCode_ = code;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace zindle::platform::qt
