#include "server/login_throttle.h"

#include <algorithm>

namespace zindle::server {

namespace {
constexpr int kFreeFailures = 3;                  // failures before any waiting
constexpr Ms kFirstDelayMs = 1000;                // then 1 s, 2 s, 4 s ...
constexpr Ms kMaxDelayMs = 5 * 60 * 1000;         // ... up to five minutes
constexpr Ms kForgetAfterMs = 15 * 60 * 1000;     // a quiet address or account starts afresh
constexpr std::size_t kMaxPenalties = 200000;     // memory bound under a storm of addresses

Ms DelayAfter(int failures) {
    if (failures <= kFreeFailures) return 0;
    const int doublings = std::min(failures - kFreeFailures - 1, 20);
    return std::min(kFirstDelayMs << doublings, kMaxDelayMs);
}
}  // namespace

bool LoginThrottle::HeldBack(const std::string& address, const std::string& name, Ms now) {
    auto addr = addresses_.find(address);
    const bool addressFailedBefore = addr != addresses_.end();
    if (addressFailedBefore && addr->second.heldUntil > now) {
        ++addr->second.held;
        return true;
    }
    // A failure or two is what an owner's typing makes (or a neighbour's behind the same
    // address): the account's hold is only for addresses that keep guessing.
    if (!addressFailedBefore || addr->second.failures < kFreeFailures) return false;
    auto acct = accounts_.find(name);
    if (acct != accounts_.end() && acct->second.heldUntil > now) {
        ++acct->second.held;
        return true;
    }
    return false;
}

void LoginThrottle::NoteFailure(const std::string& address, const std::string& name, Ms now) {
    Note(addresses_, address, "address", now);
    Note(accounts_, name, "account", now);
}

void LoginThrottle::Note(Penalties& table, const std::string& key, const char* what, Ms now) {
    if (table.size() >= kMaxPenalties && !table.count(key)) Sweep(now);
    if (table.size() >= kMaxPenalties && !table.count(key)) return;
    Penalty& p = table[key];
    ++p.failures;
    p.lastFailure = now;
    const Ms delay = DelayAfter(p.failures);
    p.heldUntil = delay > 0 ? now + delay : -1;
    if (p.failures == kFreeFailures + 1)
        log_.Warn(what, " '", Printable(key), "': ", p.failures,
                  " failed logins; further attempts wait longer after each failure");
}

void LoginThrottle::Sweep(Ms now) {
    Sweep(addresses_, "address", now);
    Sweep(accounts_, "account", now);
}

void LoginThrottle::Sweep(Penalties& table, const char* what, Ms now) {
    for (auto it = table.begin(); it != table.end();) {
        const Penalty& p = it->second;
        if (now - p.lastFailure > kForgetAfterMs && p.heldUntil <= now) {
            if (p.failures > kFreeFailures)
                log_.Info(what, " '", Printable(it->first), "': burst of ", p.failures, " failed logins over, ",
                          p.held, " attempts held back");
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zindle::server
