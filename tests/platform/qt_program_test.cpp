#include "platform/qt/qt_program.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zindle::platform::qt {
namespace {

TEST(QtProgram, ExitAskedBeforeTheLoopRunsEndsItWithThatCode) {
    QtProgram program;
    EXPECT_FALSE(program.ExitRequested());
    program.Exit(3);
    EXPECT_TRUE(program.ExitRequested());
    EXPECT_EQ(program.PendingExitCode(), 3);
    EXPECT_EQ(QCoreApplication::exec(), 3);
}

TEST(QtProgram, FolderIsTheExecutablesFolder) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::path(QtProgram().Folder()), exe.parent_path());
}

TEST(QtProgram, DataFolderIsTheProgramsOwnWhenWritableElseTheUsersDataFolder) {
    QStandardPaths::setTestModeEnabled(true);
    // A folder of this test's own: runs side by side never remove each other's.
    const QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path own = tmp.path().toStdString();
    EXPECT_EQ(QtProgram::DataFolderFor(own.string()), own.string());

    const std::string missing = (own / "not-there").string();
    const std::string user = QtProgram::DataFolderFor(missing);
    EXPECT_EQ(user, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    EXPECT_TRUE(std::filesystem::is_directory(user));
    QStandardPaths::setTestModeEnabled(false);
}

// An installed client's folder belongs to the package system; root can write into it, but
// a results file written there would be lost by the next update and shared by every user.
TEST(QtProgram, AnInstalledClientKeepsItsFilesInTheUsersDataFolderEvenWhereItCouldWriteItsOwn) {
    QStandardPaths::setTestModeEnabled(true);
    // A folder of this test's own: runs side by side never remove each other's.
    const QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path own = tmp.path().toStdString();
    std::ofstream(own / kInstalledMarker) << "";

    const std::string chosen = QtProgram::DataFolderFor(own.string());
    EXPECT_EQ(chosen, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    EXPECT_NE(chosen, own.string());
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
}  // namespace zindle::platform::qt
