#pragma once

#include "platform/instance_lock.h"

#include <QLockFile>

#include <memory>

namespace zindle::platform::qt {

// `client.lock` in the private runtime folder. A lock left by a process that has died is
// taken over; one held by a live process is not, however old it is.
class QtInstanceLock final : public InstanceLock {
public:
    QtInstanceLock();
    ~QtInstanceLock() override;
    QtInstanceLock(const QtInstanceLock&) = delete;
    QtInstanceLock& operator=(const QtInstanceLock&) = delete;

    bool TryAcquire() override;

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace zindle::platform::qt
