/*
 * Builds a client on the fake platform and drives it: start-up runs inside RunEvent, time passes
 * one pump interval per tick, and arriving packets reach the fake socket as one run of bytes.
 */
#include "support/client_fixture.h"

#include "session/startup.h"

namespace zindle::testing {

// FakeLobby::Find compares against this title, so it matches the lobby title the sample line
// carries.
ClientFixture::ClientFixture() : client(std::make_unique<client::Client>(fake.bundle)) {
    fake.lobby.title = "Lobby T";
}

void ClientFixture::Start(const std::string& line) {
    client::RunEvent(c(), [&] { session::RunStartup(c(), line); });
}

void ClientFixture::StartLoggedIn() {
    Start();
    fake.socket.Accept();
    Tick(4);  // the login step runs on every fourth tick
    ASSERT_TRUE(c().pump.loginSent);
    fake.socket.sent.clear();
    fake.lobby.posted.clear();
}

void ClientFixture::Tick(int n) {
    for (int i = 0; i < n; ++i) {
        // A stopped pump fails the test here instead of letting time pass with nothing to handle
        // it.
        ASSERT_TRUE(c().pumpTimer->IsActive()) << "pump stopped";
        fake.scheduler.Advance(c().pumpTimer->Interval());
    }
}

void ClientFixture::Arrive(const std::vector<protocol::Packet>& packets) {
    std::vector<std::uint8_t> bytes;
    // The packets are joined so one Feed delivers them all and onReadable fires once.
    for (const auto& p : packets) bytes.insert(bytes.end(), p.begin(), p.end());
    fake.socket.Feed(bytes);
}

// Only the command byte and bytes 260 and 261 are set; every other byte stays zero.
protocol::Packet ClientFixture::Make(std::uint8_t command, std::uint8_t b260, std::uint8_t b261) {
    protocol::Packet p{};
    p[protocol::kCommandOffset] = command;
    p[260] = b260;
    p[261] = b261;
    return p;
}

}  // namespace zindle::testing
