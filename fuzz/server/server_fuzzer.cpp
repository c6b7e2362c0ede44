// libFuzzer target: the reference server's packet handling. A server core with accounts
// in memory takes arbitrary 272-byte packets from arbitrary connections
// (three seated players in a hand, two that never logged in, fresh ones), with time moving
// between them. It must not crash, and its tables must stay whole: every seated name once,
// the turn on an occupied seat.
//
// Input: one set-up byte, then records of [selector][time step][272 packet bytes].

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <ostream>
#include <string>

#include <QCoreApplication>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/packet.h"
#include "server/server_core.h"
#include "server/server_backend.h"
#include "server/table_record.h"

#include <map>
#include <vector>

namespace {

using namespace zindle::server;
namespace pr = zindle::protocol;

constexpr std::size_t kRecord = 2 + pr::kPacketSize;
constexpr Ms kSteps[8] = {0, 50, 100, 400, 1000, 3000, 16000, 80000};
constexpr int kSeated = 3;
constexpr int kStrangers = 2;

// Accounts in memory: the fuzzer spends its time in the core, not in hashing and SQL. A
// table handed over to be kept must come back the same from its stored form.
class MemoryBackend : public ServerBackend {
public:
    void SubmitLogin(LoginJob job) override {
        LoginVerdict v;
        v.ticket = job.ticket;
        auto it = accounts_.find(job.name);
        if (it == accounts_.end()) {
            if (job.createIfUnknown) {
                job.fresh.id = static_cast<std::int64_t>(accounts_.size()) + 1;
                it = accounts_.emplace(job.name, std::make_pair(job.credential, job.fresh)).first;
                v.created = true;
            } else {
                v.result = AuthResult::UnknownAccount;
                verdicts_.push_back(v);
                return;
            }
        }
        v.result = it->second.first == job.credential ? AuthResult::Accepted : AuthResult::WrongCredential;
        if (v.result == AuthResult::Accepted) v.account = it->second.second;
        verdicts_.push_back(v);
    }
    void CancelLogin(std::uint64_t) override {}
    void TakeVerdicts(std::vector<LoginVerdict>& out) override {
        for (auto& v : verdicts_) out.push_back(v);
        verdicts_.clear();
    }
    void Settle(Settlement, TableRecord table) override { Keep(table); }
    void CountVisit(std::int64_t, int, int) override {}
    void SaveTable(TableRecord table) override { Keep(table); }
    void DropTable(int) override {}

private:
    static void Keep(const TableRecord& t) {
        const std::string text = EncodeTableRecord(t);
        const auto back = DecodeTableRecord(text);
        if (!back || EncodeTableRecord(*back) != text) std::abort();  // a table that would not survive a restart
    }
    std::map<std::string, std::pair<std::string, Account>> accounts_;
    std::vector<LoginVerdict> verdicts_;
};

class CountingTransport : public Transport {
public:
    void Send(ConnId, const pr::Packet&) override { ++sent; }
    void Close(ConnId conn) override { closed.insert(conn); }
    std::size_t sent = 0;
    std::set<ConnId> closed;
};

void CheckTables(const ServerCore& core) {
    std::set<std::string> names;
    for (const auto& t : core.Tables()) {
        for (const auto& seat : t.seats) {
            if (!seat) continue;
            if (!names.insert(seat->name).second) std::abort();  // one player in two seats
        }
        if (t.inHand && (t.turnSeat < 0 || t.turnSeat > 2 || !t.seats[static_cast<std::size_t>(t.turnSeat)]))
            std::abort();  // a hand whose turn belongs to nobody
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t setup = data[0];
    // Every line is formatted (debug level) and dropped: a stream without a buffer.
    std::ostream sink(nullptr);
    Logger log(LogLevel::Debug, &sink);
    MemoryBackend store;
    CountingTransport net;
    ServerConfig config;
    config.openRegistration = (setup & 1) == 0;
    config.maxBotsPerTable = (setup >> 1) % 3;
    config.botDelayMs = 0;
    config.botThinkMinMs = 0;
    config.botThinkMaxMs = 500;
    config.reseatPercent = (setup & 8) ? 50 : 0;
    config.seed = setup;
    ServerCore core(config, store, net, log);

    Ms now = 0;
    ConnId next = 1;
    ConnId seated[kSeated];
    ConnId strangers[kStrangers];
    const char* names[kSeated] = {"alice", "bob", "carol"};
    for (int i = 0; i < kSeated; ++i) {
        seated[i] = next++;
        core.OnConnect(seated[i], now, "198.51.100.1");
        if (config.openRegistration) core.OnPacket(seated[i], *pr::BuildLogin(names[i], "pw"), now);
        core.CompleteLogins(now);
    }
    if (setup & 16)
        for (int i = 0; i < kSeated; ++i) core.OnPacket(seated[i], pr::BuildReadyOrLeave(0, true), now);
    for (int i = 0; i < kStrangers; ++i) {
        strangers[i] = next++;
        core.OnConnect(strangers[i], now, i == 0 ? "203.0.113.7" : "198.51.100.1");
    }

    pr::Packet packet;
    for (std::size_t at = 1; at + kRecord <= size; at += kRecord) {
        const std::uint8_t selector = data[at];
        const std::uint8_t step = data[at + 1];
        std::memcpy(packet.data(), data + at + 2, pr::kPacketSize);
        switch (selector % 8) {
            case 0: case 1: case 2: core.OnPacket(seated[selector % 8], packet, now); break;
            case 3: case 4: core.OnPacket(strangers[selector % 8 - 3], packet, now); break;
            case 5: {  // a stranger goes and a fresh connection comes
                const int i = (selector >> 3) % kStrangers;
                core.OnDisconnect(strangers[i], now);
                strangers[i] = next++;
                core.OnConnect(strangers[i], now, (selector & 64) ? "203.0.113.7" : "198.51.100.1");
                core.OnPacket(strangers[i], packet, now);
                break;
            }
            case 6: {  // a seated player's connection breaks; it comes back on a new one
                const int i = (selector >> 3) % kSeated;
                core.OnDisconnect(seated[i], now);
                seated[i] = next++;
                core.OnConnect(seated[i], now, "198.51.100.1");
                core.OnPacket(seated[i], packet, now);
                break;
            }
            default:
                core.Tick(now);
                break;
        }
        core.CompleteLogins(now);
        const Ms advance = kSteps[step % 8];
        const Ms tick = advance > 3000 ? 1000 : 100;
        for (Ms end = now + advance; now < end;) {
            now = std::min(end, now + tick);
            core.Tick(now);
        }
        CheckTables(core);
    }
    return 0;
}
