/*
 * Seats the client at a table of three before each test: a fresh folder of the test's own, login
 * accepted, then player information for each view seat, every packet going through the pump.
 * Dispatch runs a handler directly, while Deliver goes through the pump and checks that exactly
 * one packet was handled.
 */
#include "support/table_fixture.h"

#include <unistd.h>

#include "messages/dispatcher.h"

namespace zindle::testing {

void SeatedTable::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id, suite and test name keep parallel runs and separate tests from sharing a
    // folder.
    folder = std::filesystem::temp_directory_path() /
             ("zindle-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // Leftovers from an earlier run under the same name are cleared first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fake.program.folder = folder.string();

    StartLoggedIn();
    Deliver(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
    ASSERT_TRUE(c().pump.inTable);
    for (int s = 0; s < 3; ++s) Deliver(protocol::BuildPlayerInfo(Player(s), kAliceBit));
    ASSERT_EQ(c().playerCount, 3);
    // Clears the set-up traffic so tests see only what they cause.
    fake.socket.sent.clear();
}

void SeatedTable::TearDown() { std::filesystem::remove_all(folder); }

void SeatedTable::Dispatch(const protocol::Packet& p) {
    // The pump timer is stopped so it cannot fire during the handler; Start then sets its next due
    // time a full interval from now.
    c().pumpTimer->Stop();
    client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
    c().pumpTimer->Start();
}

void SeatedTable::Deliver(const protocol::Packet& p) {
    const auto before = c().dispatchedCount;
    Arrive({p});
    // Two ticks are given to the pump, and the check requires exactly one dispatch among them.
    Tick(2);
    ASSERT_EQ(c().dispatchedCount, before + 1);
}

protocol::PlayerInfoFields SeatedTable::Player(int s) {
    static const char* const kNames[] = {"alice", "bob", "carol"};
    protocol::PlayerInfoFields f;
    f.name = kNames[s];
    f.nick = std::string(kNames[s]) + "的昵称";
    f.face = s == 1 ? "w3" : "m2";
    f.sex = s == 1 ? 0 : 1;
    f.area = "杭州";
    f.points = 500;
    f.credit = 100;
    f.coins = 1000;
    f.levelText = "第二级";
    f.logins = 7;
    f.drops = 1;
    f.wins = 4;
    f.losses = 2;
    // Seat s takes kTableSeatBits[s], so seat 2 is carol with bit 1.
    f.seatBit = kTableSeatBits[s];
    f.id = 1000 + static_cast<std::uint64_t>(s);
    return f;
}

protocol::HandOverFields SeatedTable::SampleHandOver() {
    protocol::HandOverFields f;
    f.stake = 100;
    f.coins = true;
    for (int i = 0; i < 13; ++i) f.hiddenHand[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 9 ? 0x21 + i : 0x41 + (i - 9));
    // The three scores sum to zero: 30 - 10 - 20 = 0.
    f.rows = {{
        {kAliceBit, 30, 30, true, 3},
        {kBobBit, -10, -10, false, 4},
        {kCarolBit, -20, -20, false, 5},
    }};
    f.winningTiles = {0x42, 0x45};
    return f;
}

}  // namespace zindle::testing
