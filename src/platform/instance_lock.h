#pragma once

namespace zindle::platform {

// Tells whether another instance of the client already runs for this user.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock for this process; false when another instance holds it.
    virtual bool TryAcquire() = 0;
};

}  // namespace zindle::platform
