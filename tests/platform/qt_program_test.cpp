#include "platform/qt/qt_program.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace zindle::platform::qt
