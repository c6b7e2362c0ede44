// Routing of received packets.
#include <gtest/gtest.h>

#include "client/state_dump.h"
#include "messages/dispatcher.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

// Dispatches packets straight into a logged-in client and compares state dumps from before and
// after.
class Dispatcher : public ClientFixture {
protected:
    // Everything of the dump but the network record, which tracks every packet.
    std::string TableAndWindows() {
        const std::string all = client::StateDumpJson(c());
        // Everything before the "table" key is cut off, which drops the network record that
        // changes with every packet.
        return all.substr(all.find("\"table\""));
    }
};

TEST_F(Dispatcher, UnlistedIdsChangeNothingButTheEchoTag) {
    StartLoggedIn();
    const std::string before = TableAndWindows();
    // None of these ids has a handler; each still sets the echo tag from its two tag bytes, so the
    // tag reads 7,8 afterwards.
    for (std::uint8_t id : std::initializer_list<std::uint8_t>{2, 44, 0, 255}) messages::DispatchPacket(c(), Make(id, 7, 8));
    EXPECT_EQ(TableAndWindows(), before);
    EXPECT_EQ(c().echoTag, (protocol::EchoTag{7, 8}));
}

struct ChatCase {
    std::uint32_t msgLength;
    bool shown;
};

class ChatRelayFilter : public Dispatcher, public ::testing::WithParamInterface<ChatCase> {};

TEST_P(ChatRelayFilter, DropsPacketsThatCarryNoChatText) {
    StartLoggedIn();
    protocol::Packet p = Make(19);
    protocol::SetMsgLength(p, GetParam().msgLength);
    messages::DispatchPacket(c(), p);
    // A dispatched count of 1 means the chat packet reached its handler; the lengths marked false
    // are dropped before that.
    EXPECT_EQ(c().dispatchedCount == 1, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatRelayFilter,
                         ::testing::Values(ChatCase{260, false}, ChatCase{272, false}, ChatCase{0, true},
                                           ChatCase{271, true}, ChatCase{0x01000110, true}));

TEST_F(Dispatcher, RejoinReplyKeepsTheEchoTag) {
    StartLoggedIn();
    messages::DispatchPacket(c(), Make(6, 0x12, 0x34));
    protocol::Packet rejoin = Make(29, 0x56, 0x78);
    // Byte 15 set to 1 gives the rejoin reply; the tag must stay the one taken from packet 6,
    // 0x12,0x34, and not become 0x56,0x78.
    rejoin[15] = 1;
    messages::DispatchPacket(c(), rejoin);
    EXPECT_EQ(c().echoTag, (protocol::EchoTag{0x12, 0x34}));
}

}  // namespace
}  // namespace zindle::testing
