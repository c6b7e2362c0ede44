#pragma once
// The client's model of the table it sits at: seats, player records, hand and score
// values, the wealth multiplier and the local player's call in progress. Every per-seat
// array is indexed by ViewSeat. The server decides; this only holds what it said.

#include <array>
#include <cstdint>
#include <string>

#include "game/seats_and_tiles.h"

namespace zindle::game {

// A turn's countdown, in seconds.
inline constexpr int kTurnSeconds = 15;

struct CustomRec {
    std::string name;  // login name; "" = seat empty
    double score = 0;  // score in the current hand
    std::uint8_t seatBit = 0;  // 1, 2 or 4; 0 while unassigned
};

struct DetailRec {
    std::string unick;
    std::string uface;
    std::uint8_t usex = 0;
    std::string uarea;
    double uscore = 0;
    double ucredit = 0;
    double ucoin = 0;
    double uextra1 = 0;
    std::string ulevel;
    double uextra2 = 0;
    double uextra3 = 0;
    double uextra4 = 0;
    std::int32_t ulogin = 0;
    std::int32_t udrop = 0;
    std::int32_t uwin = 0;
    std::int32_t ufail = 0;
    std::string uaccount;
    std::string uclub;
    double uid = 0;
};

template <class T>
using PerSeat = std::array<T, kSeats>;

struct TableState {
    PerSeat<CustomRec> custom{};
    PerSeat<DetailRec> Detail{};

    // Hand and score values.
    int juNum = 0;
    PerSeat<double> zongFen{};
    PerSeat<double> xiaoJi{};
    PerSeat<double> zuiZhongFen{};
    // The room stake as the server sends it: unsigned, all 32 bits of it.
    std::uint32_t diJin = 0;
    PerSeat<std::string> startCash{};
    std::int32_t isWealthMutiple = 0;
    std::array<std::int32_t, 4> wealthMutiple{};
    std::string strWealthMutiple;
    std::array<std::string, 6> recordPlayers{};

    // The local player's call.
    std::array<int, kTileKinds> chosenKinds{};  // ClickMJPai: the kinds chosen this turn, in order
    int clickCount = 0;
    int predictMode = 0;
    std::array<std::uint8_t, kTileKinds> calledKinds{};
    bool canOperate = false;
    bool myTurn = false;
    int operTimer = 0;  // seconds left of the countdown shown (a turn starts at kTurnSeconds)

    // Table flags.
    bool inHand = false;
    bool tableCleared = false;
    bool settling = false;
    int infoCount = 0;
};

// The smallest positive multiplier of wealthMutiple 0..3; 0 when none is positive.
std::int32_t TableMultiplier(const TableState& t);

}  // namespace zindle::game
