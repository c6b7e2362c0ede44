#pragma once
// A client on fake platform doubles, driven tick by tick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "protocol/packet.h"
#include "support/fake_platform.h"

namespace zindle::testing {

// A fifteen-field line: direct connection to 127.0.0.1:4000, lobby title "Lobby T".
inline constexpr const char* kSampleLine =
    "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$";

class ClientFixture : public ::testing::Test {
protected:
    ClientFixture();

    // Runs the start-up with `line`, as the window's load event would.
    void Start(const std::string& line = kSampleLine);
    // Start-up, connection accepted and the login packet out.
    void StartLoggedIn();
    // One pump tick (the 50 ms timer firing).
    void Tick(int n = 1);
    // Bytes arriving from the server.
    void Arrive(const std::vector<protocol::Packet>& packets);
    static protocol::Packet Make(std::uint8_t command, std::uint8_t b260 = 0, std::uint8_t b261 = 0);

    FakePlatform fake;
    std::unique_ptr<client::Client> client;
    client::Client& c() { return *client; }
};

}  // namespace zindle::testing
