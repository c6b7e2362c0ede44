// Writes the seed corpus of the SOCKS5 fuzz target: handshakes that succeed, fail and
// stall, their replies whole, glued together and cut byte by byte.
//
// Usage: socks5_seeds OUTDIR

#include <string>
#include <utility>
#include <vector>

#include "../common/seed_files.h"
#include "socks5_input.h"

namespace {

namespace fz = zindle::fuzz::socks5;
using Bytes = std::vector<std::uint8_t>;

struct Seed {
    std::string name;
    Bytes bytes;

    // The set-up byte holds credentials in bit 0, the host name in bit 1 and the stage in bits 2
    // and 3, as ReadSetup unpacks it.
    Seed(std::string n, bool credentials, bool hostName, int stage) : name(std::move(n)) {
        bytes.push_back(fz::SetupByte({credentials, hostName, stage}));
    }
    // One piece (at most 127 bytes).
    Seed& Piece(const Bytes& b) {
        // The length byte is the control byte, so below 0x80 it names a short piece of exactly
        // that many bytes.
        bytes.push_back(static_cast<std::uint8_t>(b.size()));
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Seed& ByteByByte(const Bytes& b) {
        for (const std::uint8_t x : b) Piece({x});
        return *this;
    }
    // A long piece of 128 + 8k bytes: `b` padded with zeros.
    Seed& LongPiece(Bytes b, int k) {
        // k has to keep the control below kHangUp, so it can be at most 111, and a longer b is cut
        // to 128 + 8k; with k = 20 that is 288 bytes, the 286 joined bytes and two zeros.
        bytes.push_back(static_cast<std::uint8_t>(fz::kLongPiece + k));
        b.resize(static_cast<std::size_t>(128 + 8 * k), 0);
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Seed& HangUp() {
        bytes.push_back(fz::kHangUp);
        return *this;
    }
    Seed& Wait(int index) {
        // index picks from kWaitMs, so 0 is 10 ms, 3 is 5000 ms and 5 is 9990 ms.
        bytes.push_back(static_cast<std::uint8_t>(fz::kFirstWait + index));
        return *this;
    }
};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kTunnelIpv4{5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40};

// A game packet after the tunnel: a login reply (command 18) that accepts.
Bytes LoginReply() {
    // 272 bytes make one whole packet, and LongPiece(LoginReply(), 18) fits it exactly, since 128
    // + 8 × 18 = 272.
    Bytes p(272, 0);
    p[3] = 18;
    return p;
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    seeds.push_back(std::move(Seed("no-method-check", false, false, 0).Piece({5, 0}).Piece(kTunnelIpv4)));
    // The domain reply is 4 + 1 + 9 + 2 = 16 bytes, the length the target's model waits for on
    // address type 3.
    seeds.push_back(std::move(Seed("credentials-host-name", true, true, 0)
                                  .Piece({5, 2})
                                  .Piece({1, 0})
                                  .Piece(Join({{5, 0, 0, 3, 9}, Bytes{'p', 'r', 'o', 'x', 'y', '.', 'l', 'a', 'n'}, {0, 80}}))));
    seeds.push_back(std::move(
        Seed("byte-by-byte", true, false, 0).ByteByByte(Join({{5, 2}, {1, 0}, kTunnelIpv4}))));
    seeds.push_back(std::move(Seed("all-in-one-piece-with-a-packet", true, false, 0)
                                  .LongPiece(Join({{5, 2}, {1, 0}, kTunnelIpv4, LoginReply()}), 20)));
    // At stage 1 without credentials the method reply has already been given, so this 22-byte
    // reply is the connect reply.
    seeds.push_back(std::move(Seed("ipv6-bound-address", false, true, 1)
                                  .Piece(Join({{5, 0, 0, 4}, Bytes(16, 0xFE), {0x1F, 0x90}}))));
    seeds.push_back(std::move(Seed("method-refused", false, false, 0).Piece({5, 0xFF})));
    seeds.push_back(std::move(Seed("check-refused", true, false, 1).Piece({1, 1})));
    seeds.push_back(std::move(Seed("connect-refused", true, true, 2).Piece({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})));
    // With address type 9 the target's model has no length to wait for and judges the reply after
    // four bytes.
    seeds.push_back(std::move(Seed("unknown-address-type", false, false, 1).Piece({5, 0, 0, 9})));
    seeds.push_back(std::move(Seed("hang-up-mid-check", true, false, 1).Piece({1}).HangUp()));
    // 5000 + 5000 ms reaches the 10000 ms bound that the target's model puts on the handshake.
    seeds.push_back(std::move(Seed("silent-proxy", false, false, 0).Wait(3).Wait(3)));
    // 9990 ms pass before the method reply and 10 more after it, 10000 ms in all.
    seeds.push_back(std::move(Seed("answer-just-in-time", false, false, 0).Wait(5).Piece({5, 0}).Wait(0).Piece(kTunnelIpv4)));
    // At stage 3 every reply has been given, so all of these bytes follow the tunnel, and the last
    // three begin a packet that never completes.
    seeds.push_back(std::move(Seed("tunnel-then-packets", true, true, 3).LongPiece(LoginReply(), 18).Piece({1, 2, 3})));
    return seeds;
}

}  // namespace

int main(int argc, char** argv) { return zindle::fuzz::WriteSeedFiles(argc, argv, Seeds()); }
