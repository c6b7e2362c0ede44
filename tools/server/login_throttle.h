#pragma once
// Failed logins cost the guesser time, not the owner: every failure from an address makes
// that address wait longer before its next attempt is even looked at, and every failure on
// an account does the same for that account, but only towards addresses that have failed
// several times themselves, so the owner logging in from a clean address, or mistyping
// once or twice, is never held back by what others guessed. An attempt
// that is held back is refused without hashing anything.

#include <cstdint>
#include <map>
#include <string>

#include "server/clock.h"
#include "server/logger.h"

namespace zindle::server {

class LoginThrottle {
public:
    explicit LoginThrottle(Logger& log) : log_(log) {}

    // Whether an attempt on account `name` from `address` is to be refused unexamined.
    bool HeldBack(const std::string& address, const std::string& name, Ms now);
    // A wrong credential (or an unknown account) from `address` for `name`.
    void NoteFailure(const std::string& address, const std::string& name, Ms now);
    // Forgets addresses and accounts that have been quiet for long, and says how their
    // burst ended.
    void Sweep(Ms now);

private:
    struct Penalty {
        int failures = 0;
        Ms lastFailure = 0;
        Ms heldUntil = -1;
        std::uint64_t held = 0;  // attempts turned away in this burst
    };
    using Penalties = std::map<std::string, Penalty>;
    void Note(Penalties& table, const std::string& key, const char* what, Ms now);
    void Sweep(Penalties& table, const char* what, Ms now);

    Logger& log_;
    Penalties addresses_;
    Penalties accounts_;
};

}  // namespace zindle::server
