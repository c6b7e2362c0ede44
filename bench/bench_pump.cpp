// Packets through the client's spine (socket bytes -> recvRing -> pump tick -> dispatcher,
// and SendPacket -> sendRing -> pump tick -> socket), against a reference that only
// copies the same frames through a std::deque. Prints the ratio; lower is better.

#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "client/client.h"
#include "session/pump.h"
#include "net/send_packet.h"
#include "session/startup.h"
#include "protocol/builders.h"
#include "support/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPackets = 200000;

// Difference of two time points in seconds, as a double.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Logs the client in on a fake platform, accepts its socket, then times kPackets rounds of one
// incoming frame, one outgoing keep-alive and two pump ticks.
double RunClient() {
    zindle::testing::FakePlatform fake;
    fake.lobby.title = "Lobby T";
    zindle::client::Client c(fake.bundle);
    zindle::client::RunEvent(c, [&] {
        zindle::session::RunStartup(c, "alice$secret$127.0.0.1$4000$x$0$$0$$$1$Lobby T$C$$$");
    });
    fake.socket.Accept();
    // A 272-byte all-zero frame with byte 3 set to 44, the same byte the reference sets in its
    // Packet.
    std::vector<std::uint8_t> frame(272, 0);
    frame[3] = 44;
    const auto start = Clock::now();
    for (int i = 0; i < kPackets; ++i) {
        fake.socket.Feed(frame);
        zindle::net::SendPacket(c, zindle::protocol::BuildKeepAlive(1));
        zindle::session::PumpTick(c);
        zindle::session::PumpTick(c);
        // Clearing the captured output at 1024 frames bounds memory, as the reference does with
        // its own list.
        if (fake.socket.sent.size() > 1024) fake.socket.sent.clear();
    }
    const auto end = Clock::now();
    // Allows up to two fewer dispatched packets than fed; a shortfall only prints a warning, and
    // the time is still returned.
    if (c.dispatchedCount + 2 < static_cast<std::uint64_t>(kPackets)) std::fprintf(stderr, "lost packets\n");
    return Seconds(start, end);
}

// The baseline: the same frames pushed and popped through two deques, so each holds at most one
// element per round.
double RunReference() {
    std::deque<zindle::protocol::Packet> in;
    std::deque<zindle::protocol::Packet> out;
    std::vector<std::vector<std::uint8_t>> sent;
    std::uint64_t seen = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kPackets; ++i) {
        zindle::protocol::Packet p{};
        p[3] = 44;
        in.push_back(p);
        out.push_back(zindle::protocol::BuildKeepAlive(1));
        // seen is checked after the loop, so each frame's read has a visible effect.
        seen += in.front()[3];
        in.pop_front();
        sent.emplace_back(out.front().begin(), out.front().end());
        out.pop_front();
        if (sent.size() > 1024) sent.clear();
    }
    const auto end = Clock::now();
    if (seen == 0) std::fprintf(stderr, "nothing seen\n");
    return Seconds(start, end);
}

}  // namespace

int main() {
    // The first run is discarded; only the second reference run is compared.
    RunReference();  // warm up
    const double reference = RunReference();
    const double client = RunClient();
    std::printf("spine: %d packets each way in %.3f s (%.0f packets/s); reference queue copy %.3f s\n", kPackets,
                client, kPackets / client, reference);
    // Above 1 means the spine takes longer than the plain queue copy.
    std::printf("ratio spine/reference: %.2f\n", client / reference);
    return 0;
}
