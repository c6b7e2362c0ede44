/*
 * Counts, per address, the logins waiting to be checked and the account creations, both those in
 * flight and those finished within a sliding window. Queued and Done must be called in pairs, as
 * must CreationQueued and CreationDone; MayQueue and MayCreate read the counts those calls leave.
 * Each window is a deque of creation times kept in push order. MayCreate drops the expired times
 * of the one address it is asked about, and Sweep drops them for every address and removes
 * addresses left empty. Refusals go through the logger's Limited call.
 */
#include "server/address_limits.h"

namespace zindle::server {

bool AddressLimits::MayQueue(const std::string& address) {
    // A limit of 0 or below turns the check off.
    if (config_.maxPendingLogins <= 0) return true;
    // With maxPendingLogins 8, an address with 7 pending may queue an eighth; at 8 it is refused.
    if (Pending(address) < static_cast<std::size_t>(config_.maxPendingLogins)) return true;
    log_.Limited(LogLevel::Warn, "pending-limit", "address '", Printable(address), "': ", config_.maxPendingLogins,
                 " logins already wait to be checked; more are refused");
    return false;
}

void AddressLimits::Queued(const std::string& address) { ++pending_[address]; }

void AddressLimits::Done(const std::string& address) {
    auto it = pending_.find(address);
    if (it == pending_.end()) return;
    // A Done without a matching Queued changes nothing, and an entry is erased at zero so idle
    // addresses do not stay in the map.
    if (--it->second <= 0) pending_.erase(it);
}

std::size_t AddressLimits::Pending(const std::string& address) const {
    auto it = pending_.find(address);
    return it == pending_.end() ? 0 : static_cast<std::size_t>(it->second);
}

// Creations still in flight count toward the limit, so a burst of simultaneous logins cannot pass
// the check before any of them finishes; with the limit at 20, 3 in flight plus 17 inside the
// window make 20 and the request is refused.
bool AddressLimits::MayCreate(const std::string& address, Ms now) {
    if (config_.maxNewAccounts <= 0) return true;
    std::size_t count = 0;
    if (auto c = creating_.find(address); c != creating_.end()) count += static_cast<std::size_t>(c->second);
    if (auto it = created_.find(address); it != created_.end()) {
        std::deque<Ms>& times = it->second;
        while (!times.empty() && now - times.front() >= config_.newAccountWindowMs) times.pop_front();
        count += times.size();
    }
    if (count < static_cast<std::size_t>(config_.maxNewAccounts)) return true;
    log_.Limited(LogLevel::Warn, "account-limit", "address '", Printable(address), "': ", config_.maxNewAccounts,
                 " accounts created within ", config_.newAccountWindowMs / 1000, " s; no more for now");
    return false;
}

void AddressLimits::CreationQueued(const std::string& address) { ++creating_[address]; }

void AddressLimits::CreationDone(const std::string& address, bool created, Ms now) {
    if (auto it = creating_.find(address); it != creating_.end() && --it->second <= 0) creating_.erase(it);
    // Times are recorded only while the limit is on, so a disabled limit leaves created_ empty.
    if (created && config_.maxNewAccounts > 0) created_[address].push_back(now);
}

// Removes addresses whose windows have emptied; MayCreate only trims the times and never erases an
// address.
void AddressLimits::Sweep(Ms now) {
    for (auto it = created_.begin(); it != created_.end();) {
        auto& times = it->second;
        while (!times.empty() && now - times.front() >= config_.newAccountWindowMs) times.pop_front();
        it = times.empty() ? created_.erase(it) : std::next(it);
    }
}

}  // namespace zindle::server
