#pragma once
// A table as it is kept in the store while it lives: its seats, the hand being played
// with its hidden tiles and the calls so far, so that a restarted server can take it up
// again and its players can rejoin the same hand.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/account_store.h"
#include "server/tiles.h"

namespace zindle::server {

struct SeatRecord {
    enum class Kind { Empty = 0, Human = 1, Bot = 2 } kind = Kind::Empty;
    std::string name;  // the account's login name (a human) or the bot's name
    bool ready = false;
    Account bot;       // a bot's made-up account
};

struct RecordedCall {
    int seat = 0;
    int kind = 0;           // 0 tile, 1 win, 2 pass
    std::vector<int> kinds;
};

struct TableRecord {
    int id = 0;
    int handsPlayed = 0;
    bool inHand = false;
    std::uint32_t threadIndex = 0;
    std::string handUid;  // names the hand's settlement, so it is booked once
    std::array<int, kHandSize> tiles{};
    std::array<bool, kKinds> called{};
    std::array<int, 3> score{};
    std::array<int, 3> streak{};
    std::array<bool, 3> wrong{};
    int winner = -1;
    int turn = -1;
    int misses = 0;
    int turns = 0;
    std::vector<RecordedCall> calls;
    std::array<SeatRecord, 3> seats;
};

std::string EncodeTableRecord(const TableRecord& r);
std::optional<TableRecord> DecodeTableRecord(const std::string& text);

}  // namespace zindle::server
