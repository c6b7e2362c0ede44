#pragma once
// A client logged in at a table of three: "alice" (the local player, seat bit 2), "bob"
// (seat bit 4, view seat 1) and "carol" (seat bit 1, view seat 2). The results file goes
// to a folder of the test's own.

#include <filesystem>
#include <string>

#include "protocol/server_messages.h"
#include "support/client_fixture.h"

namespace zindle::testing {

inline constexpr std::uint8_t kAliceBit = 2;
inline constexpr std::uint8_t kBobBit = 4;
inline constexpr std::uint8_t kCarolBit = 1;
inline constexpr std::uint8_t kTableSeatBits[] = {kAliceBit, kBobBit, kCarolBit};

class SeatedTable : public ClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The handler alone, as the pump would run it, its timer stopped meanwhile.
    void Dispatch(const protocol::Packet& p);
    // One packet through the pump.
    void Deliver(const protocol::Packet& p);
    void Seconds(double s) { Tick(static_cast<int>(s * 20)); }

    // Player information as the server would send it for view seat s.
    static protocol::PlayerInfoFields Player(int s);
    // A hand over of coins, stake 100: alice +30 (the right win call), bob -10, carol -20,
    // levels 3, 4 and 5; the hidden hand bamboo 1-9 and characters 1-4, waiting on
    // characters 2 and 5.
    static protocol::HandOverFields SampleHandOver();

    platform::Control& Table(const char* base, int index = -1) { return c().tableWindow.Win().At(base, index); }
    platform::Control& Board(const char* base, int index = -1) { return c().scoreBoard.Win().At(base, index); }
    platform::Control& Fame(const char* base, int index = -1) { return c().hallOfFame.Win().At(base, index); }

    std::filesystem::path folder;  // the program's folder of this test
};

}  // namespace zindle::testing
