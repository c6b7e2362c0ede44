#include "platform/qt/qt_instance_lock.h"

#include "platform/qt/lobby_channel_path.h"

#include <QString>

#include <cstdio>
#include <string>

namespace zindle::platform::qt {

namespace {
void Warn(const std::string& what) {
    const std::string line = "zindle: " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
}  // namespace

QtInstanceLock::QtInstanceLock() = default;
QtInstanceLock::~QtInstanceLock() = default;

bool QtInstanceLock::TryAcquire() {
    if (lock_ && lock_->isLocked()) return true;

    // Without a safe folder the lock cannot be trusted either way. Saying "another
    // instance runs" would be false and keep the user out; running unguarded is the lesser
    // harm, and the reason goes to standard error.
    std::string dir;
    if (!EnsurePrivateRuntimeDir(&dir)) {
        Warn("cannot use " + dir + " (missing, not a private folder of this user); running without the single-instance check");
        return true;
    }
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(dir + "/client.lock"));
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    if (lock_->error() == QLockFile::LockFailedError) return false;
    Warn("cannot take " + dir + "/client.lock; running without the single-instance check");
    return true;
}

}  // namespace zindle::platform::qt
