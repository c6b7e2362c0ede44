#pragma once
// What one address may ask of the server at once: logins waiting to be checked (each
// costs a hash on a worker, and a queue full of one address's logins keeps everyone
// else's waiting), and new accounts over a while (open registration is not a free flood).
// A limit of 0 is no limit.

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "server/clock.h"
#include "server/logger.h"

namespace zindle::server {

struct AddressLimitConfig {
    int maxPendingLogins = 8;     // logins of one address queued for checking at once
    int maxNewAccounts = 20;      // accounts one address may create ...
    Ms newAccountWindowMs = 10 * 60 * 1000;  // ... within this long
};

class AddressLimits {
public:
    AddressLimits(AddressLimitConfig config, Logger& log) : config_(config), log_(log) {}

    // Whether another login of this address may be queued; the first refusal of a burst is logged.
    bool MayQueue(const std::string& address);
    void Queued(const std::string& address);
    void Done(const std::string& address);
    std::size_t Pending(const std::string& address) const;

    // Whether a login of this address may create an account now (counting the logins
    // that may create one and wait to be checked).
    bool MayCreate(const std::string& address, Ms now);
    void CreationQueued(const std::string& address);
    // created: the login made its account.
    void CreationDone(const std::string& address, bool created, Ms now);
    // Forgets what is over.
    void Sweep(Ms now);

private:
    AddressLimitConfig config_;
    Logger& log_;
    std::map<std::string, int> pending_;
    std::map<std::string, std::deque<Ms>> created_;
    std::map<std::string, int> creating_;
};

}  // namespace zindle::server
