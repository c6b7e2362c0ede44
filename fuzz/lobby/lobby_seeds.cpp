// Writes the seed corpus of the lobby channel's fuzz target: the lobby's questions and
// orders at each state, whole, glued together and cut into pieces.
//
// Usage: lobby_seeds OUTDIR

#include <string>
#include <utility>
#include <vector>

#include "../common/seed_files.h"
#include "lobby_input.h"

namespace {

namespace fz = zindle::fuzz::lobby;
using Bytes = std::vector<std::uint8_t>;

// The four values below reach the seeds only through Message, four bytes each.
constexpr std::uint32_t kConnect = 22;
constexpr std::uint32_t kState = 771;
constexpr std::uint32_t kLeave = 1024;
constexpr std::uint32_t kHand = 1125;

// Lays a value out low byte first, so 771 becomes {3, 3, 0, 0} and 1125 becomes {0x65, 4, 0, 0}.
Bytes Message(std::uint32_t m) {
    return {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m >> 8), static_cast<std::uint8_t>(m >> 16),
            static_cast<std::uint8_t>(m >> 24)};
}

struct Seed {
    std::string name;
    Bytes bytes;

    // Every seed opens with the one set-up byte built from the stage and the lobby flag, and each
    // later call appends records after it.
    Seed(std::string n, fz::Stage stage, bool lobbyGone = false) : name(std::move(n)) {
        bytes.push_back(fz::SetupByte({stage, lobbyGone}));
    }
    // Messages in one piece.
    Seed& Say(std::initializer_list<std::uint32_t> messages) {
        // Written as one length byte and then the bytes, four per message, so Say({kHand, kState})
        // appends 8 and eight bytes; the length has to fit in that one byte.
        Bytes piece;
        for (const std::uint32_t m : messages) {
            const Bytes b = Message(m);
            piece.insert(piece.end(), b.begin(), b.end());
        }
        bytes.push_back(static_cast<std::uint8_t>(piece.size()));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return *this;
    }
    // One message cut after `first` bytes, the rest in a second piece.
    Seed& SayCut(std::uint32_t m, std::size_t first) {
        const Bytes b = Message(m);
        // Two length-prefixed pieces, so `first` must lie in 0..4; SayCut(kState, 3) appends 3,
        // {3, 3, 0}, then 1, {0}.
        bytes.push_back(static_cast<std::uint8_t>(first));
        bytes.insert(bytes.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(first));
        bytes.push_back(static_cast<std::uint8_t>(4 - first));
        bytes.insert(bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(first), b.end());
        return *this;
    }
    Seed& Ticks(int n) {
        // n counts from 1, so Ticks(1) writes kFirstTicks itself and Ticks(4) writes kFirstTicks +
        // 3.
        bytes.push_back(static_cast<std::uint8_t>(fz::kFirstTicks + n - 1));
        return *this;
    }
    Seed& Wait(int index) {
        bytes.push_back(static_cast<std::uint8_t>(fz::kFirstWait + index));
        return *this;
    }
    Seed& Event(std::uint8_t control) {
        // The control byte goes in as given, with no length or payload after it.
        bytes.push_back(control);
        return *this;
    }
};

std::vector<Seed> Seeds() {
    using fz::Stage;
    // Each chain of calls below builds one seed's bytes in call order before the seed is moved
    // into the list.
    std::vector<Seed> seeds;
    seeds.push_back(std::move(Seed("sit-down-and-log-in", Stage::Away)
                                  .Say({kConnect})
                                  .Event(fz::kServerAccepts)
                                  .Ticks(4)
                                  .Say({kState, kHand})));
    seeds.push_back(std::move(Seed("questions-in-a-hand", Stage::InHand).Say({kHand}).SayCut(kState, 3)));
    seeds.push_back(std::move(Seed("leave-between-hands", Stage::AtTable).Say({kHand, kState}).Wait(1)));
    seeds.push_back(std::move(Seed("leave-in-a-hand-and-come-back", Stage::InHand)
                                  .Say({kLeave})
                                  .Say({kConnect})
                                  .Event(fz::kServerAccepts)
                                  .Ticks(8)));
    seeds.push_back(std::move(Seed("leave-while-reconnecting", Stage::Reconnecting).Wait(3).Say({kLeave}).Wait(4)));
    seeds.push_back(std::move(Seed("state-while-logging-in", Stage::LoginSent).SayCut(kState, 1).Say({kConnect})));
    // Two of the leave message's four bytes go out before kLobbyDrops; the piece after it carries
    // three messages, twelve bytes.
    seeds.push_back(std::move(Seed("lost-half-message", Stage::Connecting)
                                  .SayCut(kLeave, 2)
                                  .Event(fz::kLobbyDrops)
                                  .Say({kHand, 0xFFFFFFFFu, 0})));
    // The third argument sets the lobby flag, which every other seed leaves false.
    seeds.push_back(std::move(Seed("no-lobby-window", Stage::InHand, true).Say({kHand, kState, kLeave})));
    seeds.push_back(std::move(Seed("server-hangs-up-then-lobby-asks", Stage::AtTable)
                                  .Event(fz::kServerHangsUp)
                                  .Ticks(3)
                                  .Say({kState})));
    return seeds;
}

}  // namespace

// WriteSeedFiles receives the arguments untouched together with every seed, and its result is the
// exit code.
int main(int argc, char** argv) { return zindle::fuzz::WriteSeedFiles(argc, argv, Seeds()); }
