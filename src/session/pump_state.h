#pragma once
// Flags and counters of the connection pump, and the countdown state it runs for the table.

#include <cstdint>

namespace zindle::session {

// One-second countdowns of the table; the pump counts, their owners switch them on.
struct Countdowns {
    bool awardShowing = false;
    int awardSeconds = 0;
    bool resultPause = false;
    int resultSeconds = 0;
    bool turnCountdownOn = false;
    bool nextHandCountdownOn = false;
    int turnReload = 1;  // operTimer's value after a turn countdown ran out

    // Reference times in seconds on the monotonic clock; 0 makes the first check due at once.
    double awardRef = 0;
    double resultRef = 0;
    double turnRef = 0;
    double nextHandRef = 0;

    // Seat shuffle display.
    bool shuffleRequested = false;
    bool shuffleArmed = false;
    bool shuffleShowing = false;
    int shuffleStep = 0;
};

struct PumpState {
    bool sendPending = false;
    int sendTick = 0;
    bool recvPending = false;
    int recvTick = 0;
    bool loginPending = false;
    int loginTick = 0;
    bool loginSent = false;
    bool directRecv = true;
    bool Disconnect_Flag = false;
    int watchTick = 0;
    std::int32_t idleTicks = 0;
    bool inTable = false;

    // A leave stops every pending step of the pump and the countdowns that would
    // act on the table being left.
    void ClearForLeave(Countdowns& cd) {
        sendPending = false;
        recvPending = false;
        loginPending = false;
        Disconnect_Flag = false;
        watchTick = 0;
        cd.turnCountdownOn = false;
        cd.nextHandCountdownOn = false;
    }
};

}  // namespace zindle::session
