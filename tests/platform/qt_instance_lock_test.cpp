#include "platform/qt/qt_instance_lock.h"

#include "runtime_dir_test.h"
#include "stderr_capture.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zindle::platform::qt {
namespace {

class QtInstanceLockTest : public testing::RuntimeDirTest {
protected:
    std::string LockPath() const { return ZindleDir() + "/client.lock"; }
};

TEST_F(QtInstanceLockTest, OnlyOneHolderAtATime) {
    auto first = std::make_unique<QtInstanceLock>();
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(first->TryAcquire());  // asking again keeps it
    EXPECT_TRUE(QFile::exists(QString::fromStdString(LockPath())));

    QtInstanceLock second;
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());

    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

TEST_F(QtInstanceLockTest, LockOfADeadProcessIsTakenOver) {
    // A lock file exactly as a live holder writes it, then given the id of a process that
    // has ended.
    QByteArray content;
    {
        ASSERT_EQ(mkdir(ZindleDir().c_str(), 0700), 0);
        QLockFile probe(QString::fromStdString(LockPath()));
        ASSERT_TRUE(probe.tryLock(0));
        QFile file(QString::fromStdString(LockPath()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    const qsizetype newline = content.indexOf('\n');
    ASSERT_GT(newline, 0);
    content.replace(0, newline, QByteArray::number(child));
    {
        QFile file(QString::fromStdString(LockPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    QtInstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire());
    QtInstanceLock other;
    EXPECT_FALSE(other.TryAcquire());
}

// In a folder others can reach, anyone could hold the lock to keep the client out; the
// client runs unguarded and says why.
TEST_F(QtInstanceLockTest, UnsafeFolderRunsUnguardedAndSaysSo) {
    ASSERT_EQ(mkdir(ZindleDir().c_str(), 0700), 0);
    ASSERT_EQ(chmod(ZindleDir().c_str(), 0777), 0);
    testing::StderrCapture err;
    QtInstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire());
    const std::string said = err.Take();
    EXPECT_NE(said.find("zindle: cannot use " + ZindleDir()), std::string::npos) << said;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(LockPath())));
}

}  // namespace
}  // namespace zindle::platform::qt
