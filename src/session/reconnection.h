#pragma once
// Getting back into the hand after the connection dropped: an attempt every 3 seconds,
// at most 21, each sending the rejoin request once the socket stands.

#include <memory>

namespace zindle::client { class Client; }

namespace zindle::session {

inline constexpr int kMaxRejoinAttempts = 21;
inline constexpr int kRejoinIntervalMs = 3000;

struct ReconnectState {
    bool loaded = false;  // the controller runs (or failed and waits for the player)
    bool failed = false;
    int attempts = 0;  // ReconnectCount
    int remainingSeconds = 0;
    // An attempt is under way (waiting for the proxy, or telling the player it failed);
    // the next one waits for it.
    bool attempting = false;
};

// Starts the controller unless one is already loaded for this drop.
void StartReconnection(client::Client& c);
// Ends the controller; a later drop may start a new one.
void StopReconnection(client::Client& c);
void TimerReconnectTick(client::Client& c);
void TimerCountTick(client::Client& c);
// One attempt: close, connect again, and let the login step send the rejoin request.
void TryRejoin(client::Client& c);

}  // namespace zindle::session
