// Load generator for the reference server: starts zindle-server (open accounts, no bots),
// logs in many simulated players over loopback, plays whole hands at a set rate of calls
// a second per player, optionally throws a burst of simultaneous logins at it meanwhile,
// and prints in one run: connections held, packets a second both ways, call turnaround
// (from a call sent to its result received) p50/p99/max, logins a second, the server's
// memory and its processor time.
//
//   load [--players N] [--rate CALLS_PER_SECOND] [--seconds S] [--iterations N]
//        [--burst N] [--server-cpu C] [--load-cpu C] [--server PATH] [--log FILE] [--realtime]
//
// --realtime gives the server's main thread (the game thread; its workers keep their
// ordinary priority) and the generator a real-time priority, so that the figures tell
// what the server does rather than what else the machine runs.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <queue>
#include <random>
#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/packet.h"
#include "protocol/server_messages.h"

namespace {

namespace pr = zindle::protocol;
using Us = std::int64_t;

// Microseconds on the steady clock; its starting point is arbitrary, so only differences between
// two readings mean anything.
Us NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Options {
    int players = 300;
    double rate = 1.0;  // calls a second per player
    int seconds = 30;
    int iterations = 1000;
    int burst = 0;
    int serverCpu = -1;
    int loadCpu = -1;
    std::string server = ZINDLE_SERVER_BINARY;
    std::string log = "/dev/null";
    bool realtime = false;  // the server's game thread and this generator under SCHED_FIFO
};

// Each option that takes a value reads the next argument through `next`, which also advances `i`
// so the loop skips that value. If such an option comes last, `next` returns null, the condition
// fails, and the option falls through to the usage message like an unknown one.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--players" && (v = next())) o.players = std::atoi(v);
        else if (a == "--rate" && (v = next())) o.rate = std::atof(v);
        else if (a == "--seconds" && (v = next())) o.seconds = std::atoi(v);
        else if (a == "--iterations" && (v = next())) o.iterations = std::atoi(v);
        else if (a == "--burst" && (v = next())) o.burst = std::atoi(v);
        else if (a == "--server-cpu" && (v = next())) o.serverCpu = std::atoi(v);
        else if (a == "--load-cpu" && (v = next())) o.loadCpu = std::atoi(v);
        else if (a == "--server" && (v = next())) o.server = v;
        else if (a == "--log" && (v = next())) o.log = v;
        else if (a == "--realtime") o.realtime = true;
        else {
            std::fprintf(stderr,
                         "usage: load [--players N] [--rate CALLS_PER_SECOND] [--seconds S] [--iterations N]\n"
                         "            [--burst N] [--server-cpu C] [--load-cpu C] [--server PATH] [--log FILE] [--realtime]\n");
            return false;
        }
    }
    // Values are checked only after the whole command line is read, and a failure here prints no
    // usage. For example, `--players 10` gives 10 % 3 = 1, so main returns 2 silently. A
    // non-numeric `--players` becomes 0 through atoi and is rejected the same way. `--iterations`
    // and `--burst` are not checked.
    return o.players > 0 && o.players % 3 == 0 && o.rate > 0 && o.seconds > 0;
}

// A negative CPU means no pinning. A pid of 0 means the calling thread. The result of
// sched_setaffinity is ignored, so a CPU that does not exist leaves the affinity unchanged without
// notice.
void PinTo(pid_t pid, int cpu) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(pid, sizeof set, &set);
}

// Binding to port 0 on loopback makes the kernel choose an unused port. The port is read back
// through getsockname and the socket is closed, so the server can bind that number itself.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A failure, such as lacking the privilege for SCHED_FIFO, is only printed, and the run continues
// under the ordinary scheduler.
void MakeRealtime(pid_t pid) {
    sched_param p{};
    p.sched_priority = 10;
    if (::sched_setscheduler(pid, SCHED_FIFO, &p) != 0) std::perror("load: SCHED_FIFO");
}

struct Proc {
    long rssKb = 0, peakKb = 0;
    double cpuSeconds = 0;
};
// If a /proc file cannot be opened, its fields stay zero. In /proc/PID/status, each sscanf sets
// its field only on the line whose label matches and leaves it alone on every other line.
Proc ReadProc(pid_t pid) {
    Proc p;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", pid);
    if (FILE* f = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            std::sscanf(line, "VmRSS: %ld", &p.rssKb);
            std::sscanf(line, "VmHWM: %ld", &p.peakKb);
        }
        std::fclose(f);
    }
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    if (FILE* f = std::fopen(path, "r")) {
        char buf[1024] = {};
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        buf[n] = 0;
        std::fclose(f);
        // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
        if (const char* r = std::strrchr(buf, ')')) {
            unsigned long utime = 0, stime = 0;
            // `r + 2` skips ") ". The skipped conversions are the state character and the ten
            // fields that follow it.
            std::sscanf(r + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
            // utime and stime are counted in clock ticks. For example, 250 ticks at 100 ticks a
            // second gives 2.5 s.
            p.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return p;
}

// One simulated client. It is found by its index in `players_`, and that same index is stored in
// its epoll event data.
struct Player {
    int fd = -1;
    std::string name;
    bool connected = false;
    bool loggedIn = false;
    bool failed = false;
    bool burst = false;
    // Zero until the first PlayerInfo arrives, so nonzero means seated. The same value is sent
    // back in every outgoing packet and compared with the caller and next-seat fields.
    std::uint8_t seatBit = 0;
    bool inHand = false;
    // The 27 tile kinds, three suits of nine, that any seat has called in the current hand. The
    // array is cleared at HandStart so that Call only picks kinds not yet called.
    std::array<bool, 27> called{};
    // -1 means not yet. The login wait is measured from the connect attempt, so it includes the
    // TCP handshake.
    Us loginSentAt = -1;
    Us loginDoneAt = -1;
    // Set when a call is sent and reset to -1 once its result arrives. This keeps a repeated
    // result from being timed twice.
    Us callSentAt = -1;
    // Bytes of an incoming packet that is only partly read. Packets have a fixed size, so `inFill`
    // alone tells where the next byte goes.
    std::array<std::uint8_t, pr::kPacketSize> in{};
    std::size_t inFill = 0;
    // Bytes not yet accepted by the socket, including everything queued before the connect
    // finishes.
    std::string out;
};

// Everything runs on one thread. Pump waits on epoll and fires due calls, OnReadable splits the
// byte stream into packets, and OnPacket reacts to each packet, queuing replies through Send and
// future calls in `calls_`.
class Load {
public:
    explicit Load(const Options& o) : o_(o), rng_(7) {}

    int Run();

private:
    bool StartServer();
    void Open(std::size_t i);
    void Send(std::size_t i, const pr::Packet& p);
    void Flush(std::size_t i);
    void OnReadable(std::size_t i);
    void OnPacket(std::size_t i, const pr::Packet& p);
    void Call(std::size_t i);
    void Lost(std::size_t i);
    void Pump(Us until);

    Options o_;
    std::mt19937 rng_;
    pid_t server_ = -1;
    int port_ = 0;
    int epoll_ = -1;
    std::vector<Player> players_;
    using Due = std::pair<Us, std::size_t>;
    // With std::greater, the top is the earliest due time, so Pump pops calls in time order.
    std::priority_queue<Due, std::vector<Due>, std::greater<>> calls_;
    Us callGapUs_ = 0;
    // Packet counts and turnaround samples are kept only after the warm-up, so login traffic is
    // left out.
    bool measuring_ = false;
    std::uint64_t packetsIn_ = 0, packetsOut_ = 0;
    std::vector<Us> turnaround_;
    // -1 means unset. While `burstTo_` is still -1 the burst window is open-ended, so every result
    // after `burstFrom_` counts toward it.
    Us burstFrom_ = -1, burstTo_ = -1;
    Us burstMaxTurnaround_ = 0;
    std::uint64_t burstCalls_ = 0;
    std::uint64_t handsOver_ = 0, forcedLeaves_ = 0, lost_ = 0, refused_ = 0;
};

bool Load::StartServer() {
    port_ = FreePort();
    // mkdtemp rewrites the X's in place, so the template must be a writable array and not a string
    // literal.
    char dir[] = "/tmp/zindle-load.XXXXXX";
    if (!::mkdtemp(dir)) return false;
    const std::string db = std::string(dir) + "/accounts.db";
    const std::string port = std::to_string(port_);
    const std::string iterations = std::to_string(o_.iterations);
    server_ = ::fork();
    if (server_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes when the generator does
        // If the log cannot be opened, the child keeps the generator's stderr.
        const int log = ::open(o_.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::execl(o_.server.c_str(), o_.server.c_str(), "--port", port.c_str(), "--host", "127.0.0.1", "--db", db.c_str(),
                "--open", "--bots", "0", "--hash-iterations", iterations.c_str(), "--log-level", "warn",
                // Every simulated player comes from this one address.
                "--pending-logins-per-address", "0", "--new-accounts-per-address", "0", static_cast<char*>(nullptr));
        // Reached only if execl fails. _Exit leaves without running the exit handlers or flushing
        // the stdio buffers copied from the parent.
        std::_Exit(127);
    }
    PinTo(0, o_.loadCpu);
    // 200 attempts 50 ms apart give the server about ten seconds to start listening.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A blocking connect succeeds only once the server is listening, so the first success
        // marks it as ready.
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok) {
            // The game thread (the server's main thread) on its core; the workers it has
            // started by now (login hashing, the writer) stay free to run anywhere.
            PinTo(server_, o_.serverCpu);
            if (o_.realtime) {
                MakeRealtime(server_);
                MakeRealtime(0);
            }
            return true;
        }
        ::usleep(50000);
    }
    return false;
}

// The connect is non-blocking and normally still in progress on return. Interest in EPOLLOUT lets
// Pump see when it finishes, and only then is the login sent.
void Load::Open(std::size_t i) {
    Player& p = players_[i];
    p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(p.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.u64 = i;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, p.fd, &ev);
    p.loginSentAt = NowUs();
}

// A packet is always queued, but it is flushed only on a connected socket. It is counted as sent
// when queued, even if Flush cannot write it yet. Packets for a lost player are dropped.
void Load::Send(std::size_t i, const pr::Packet& packet) {
    Player& p = players_[i];
    if (p.fd < 0) return;
    p.out.append(reinterpret_cast<const char*>(packet.data()), packet.size());
    if (measuring_) ++packetsOut_;
    if (p.connected) Flush(i);
}

// A partial send removes the written prefix and tries again with the rest. On EAGAIN the rest
// waits for Pump's flush after this player's next event. A return of 0 or any other error drops
// the connection.
void Load::Flush(std::size_t i) {
    Player& p = players_[i];
    while (!p.out.empty()) {
        const ssize_t n = ::send(p.fd, p.out.data(), p.out.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            Lost(i);
            return;
        }
        p.out.erase(0, static_cast<std::size_t>(n));
    }
}

// Calling it again does nothing. Entries for this player left in `calls_` are skipped later,
// because Call checks `fd`.
void Load::Lost(std::size_t i) {
    Player& p = players_[i];
    if (p.fd < 0) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, p.fd, nullptr);
    ::close(p.fd);
    p.fd = -1;
    p.connected = false;
    ++lost_;
}

// Reads until EAGAIN. A packet that a recv splits is completed by the next recv through `in` and
// `inFill`, and a recv holding several packets hands each one to OnPacket in order.
void Load::OnReadable(std::size_t i) {
    Player& p = players_[i];
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
        if (n == 0) return Lost(i);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) Lost(i);
            return;
        }
        std::size_t at = 0;
        while (at < static_cast<std::size_t>(n)) {
            const std::size_t take = std::min(pr::kPacketSize - p.inFill, static_cast<std::size_t>(n) - at);
            std::memcpy(p.in.data() + p.inFill, buf + at, take);
            p.inFill += take;
            at += take;
            if (p.inFill == pr::kPacketSize) {
                p.inFill = 0;
                pr::Packet packet;
                std::memcpy(packet.data(), p.in.data(), pr::kPacketSize);
                OnPacket(i, packet);
                // OnPacket can reply through Send, and a failed Flush there closes the socket.
                // Reading must then stop, because `fd` is -1.
                if (players_[i].fd < 0) return;
            }
        }
    }
}

void Load::OnPacket(std::size_t i, const pr::Packet& packet) {
    Player& p = players_[i];
    const Us now = NowUs();
    if (measuring_) ++packetsIn_;
    switch (packet[pr::kCommandOffset]) {
        case pr::cmd::LoginReply:
            // Any outcome other than 1 marks the player as failed. That also ends Run's wait for
            // this player's table.
            if (packet[pr::login_reply::kOutcome] == 1) {
                p.loggedIn = true;
                p.loginDoneAt = now;
            } else {
                p.failed = true;
                ++refused_;
            }
            break;
        case pr::cmd::PlayerInfo:
            // Only the first PlayerInfo sets the seat and announces ready. Later ones are ignored.
            if (p.seatBit == 0) {
                p.seatBit = packet[pr::player_info::kReceiverSeat] & 0x0F;
                Send(i, pr::BuildReadyOrLeave(p.seatBit, true));
            }
            break;
        case pr::cmd::HandStart:
            p.inHand = true;
            p.called.fill(false);
            break;
        case pr::cmd::CallResult: {
            const std::uint8_t caller = packet[pr::call_result::kCaller] & 0x0F;
            const std::uint8_t kind = packet[pr::call_result::kKind];
            const std::uint8_t next = packet[pr::call_result::kNextSeat] & 0x0F;
            // A result of kind 1 carries a tile code. The high nibble gives the suit (2 for the
            // first, 4 for the second, any other value for the third) and the low nibble gives the
            // rank from 1 to 9. For example, 0x43 gives suit 1, rank 3, k = 9 + 3 - 1 = 11. This
            // reverses the encoding in Call.
            if (kind == 1) {
                const std::uint8_t code = packet[pr::call_result::kTiles];
                const int suit = (code >> 4) == 2 ? 0 : (code >> 4) == 4 ? 1 : 2;
                const int k = suit * 9 + (code & 0x0F) - 1;
                // Codes outside the known range, such as rank 0 in the first suit (k = -1), are
                // dropped rather than written out of bounds.
                if (k >= 0 && k < 27) p.called[static_cast<std::size_t>(k)] = true;
            }
            // Only a result for this player's own outstanding call, and not of kind 0, ends the
            // wait and is timed.
            if (caller == p.seatBit && kind != 0 && p.callSentAt >= 0) {
                const Us t = now - p.callSentAt;
                p.callSentAt = -1;
                if (measuring_) turnaround_.push_back(t);
                if (burstFrom_ >= 0 && now >= burstFrom_ && (burstTo_ < 0 || now <= burstTo_)) {
                    burstMaxTurnaround_ = std::max(burstMaxTurnaround_, t);
                    ++burstCalls_;
                }
            }
            // When this player is next to act, its next call is scheduled `callGapUs_` later, and
            // Pump sends it then.
            if (next == p.seatBit && p.inHand) calls_.push({now + callGapUs_, i});
            break;
        }
        case pr::cmd::HandOver:
            p.inHand = false;
            // Only the player in seat 1 counts it, so each hand is not counted once per player at
            // the table.
            if (p.seatBit == 1) ++handsOver_;
            // Announces ready again so the table deals the next hand.
            Send(i, pr::BuildReadyOrLeave(p.seatBit, true));
            break;
        case pr::cmd::ForcedLeave:
            ++forcedLeaves_;
            break;
        default:
            break;
    }
}

void Load::Call(std::size_t i) {
    Player& p = players_[i];
    // Entries for a lost player, or from a hand that has ended, are discarded here.
    if (p.fd < 0 || !p.inHand) return;
    std::vector<int> open;
    for (int k = 0; k < 27; ++k)
        if (!p.called[static_cast<std::size_t>(k)]) open.push_back(k);
    p.callSentAt = NowUs();
    // Half the time the player calls a random kind not yet called in this hand, and otherwise
    // passes. Once all 27 kinds are called, it always passes.
    if (!open.empty() && rng_() % 2 == 0) {
        const int k = open[rng_() % open.size()];
        // The suit picks 2, 4 or 8 for the high nibble, and the rank is 1 to 9. For example, k =
        // 11 gives (2 << 1) * 16 + 3 = 0x43.
        const std::uint8_t tile = static_cast<std::uint8_t>((2 << (k / 9)) * 16 + k % 9 + 1);
        Send(i, pr::BuildPlayerCall(p.seatBit, pr::kCallTile, 1, std::span(&tile, 1)));
    } else {
        Send(i, pr::BuildPlayerCall(p.seatBit, pr::kCallPass, 1, {}));
    }
}

// Runs until `until`. The keep-alive timer is local, so each call starts it fresh, and a Pump
// shorter than five seconds, such as the 1 ms slices during login, sends none.
void Load::Pump(Us until) {
    epoll_event events[512];
    Us lastKeepAlive = NowUs();
    for (;;) {
        const Us now = NowUs();
        if (now >= until) return;
        while (!calls_.empty() && calls_.top().first <= now) {
            const std::size_t i = calls_.top().second;
            calls_.pop();
            Call(i);
        }
        if (now - lastKeepAlive > 5000000) {
            lastKeepAlive = now;
            for (std::size_t i = 0; i < players_.size(); ++i)
                if (players_[i].loggedIn) Send(i, pr::BuildKeepAlive(players_[i].seatBit));
        }
        Us wait = until - now;
        if (!calls_.empty()) wait = std::min(wait, calls_.top().first - now);
        // Waits no longer than the next due call, rounded up to whole milliseconds, and never more
        // than 10 ms. For example, 2,500 µs gives (2500 + 999) / 1000 = 3 ms, and a call already
        // due gives 0, so epoll only polls.
        const int ms = static_cast<int>(std::clamp<Us>((wait + 999) / 1000, 0, 10));
        const int n = ::epoll_wait(epoll_, events, 512, ms);
        for (int e = 0; e < n; ++e) {
            const std::size_t i = events[e].data.u64;
            Player& p = players_[i];
            if (p.fd < 0) continue;
            if (events[e].events & (EPOLLERR | EPOLLHUP)) {
                Lost(i);
                continue;
            }
            // EPOLLOUT on a socket not yet connected means the non-blocking connect has finished.
            // Interest drops to EPOLLIN, since a writable socket would otherwise wake the loop on
            // every pass. The login is then queued and flushed at once.
            if ((events[e].events & EPOLLOUT) && !p.connected) {
                p.connected = true;
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = i;
                ::epoll_ctl(epoll_, EPOLL_CTL_MOD, p.fd, &ev);
                Send(i, *pr::BuildLogin(p.name, "load-credential"));
            }
            if (events[e].events & EPOLLIN) OnReadable(i);
            if (players_[i].fd >= 0 && !players_[i].out.empty()) Flush(i);
        }
    }
}

// The index is floor(q·n), capped at the last element. For example, 200 samples at q = 0.99 give
// index 198. nth_element reorders `v`, and the result is in milliseconds.
double Percentile(std::vector<Us>& v, double q) {
    if (v.empty()) return 0;
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return static_cast<double>(v[k]) / 1000.0;
}

int Load::Run() {
    rlimit nofile{};
    ::getrlimit(RLIMIT_NOFILE, &nofile);
    // One socket per seated and burst player may exceed the soft descriptor limit, so it is raised
    // to the hard limit.
    nofile.rlim_cur = nofile.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &nofile);
    if (!StartServer()) {
        std::fprintf(stderr, "load: the server did not start (%s)\n", o_.server.c_str());
        return 1;
    }
    epoll_ = ::epoll_create1(0);
    // At rate 1 this gives 333,333 µs between turns. Each player acts once in three turns, so it
    // calls about once a second.
    callGapUs_ = static_cast<Us>(1e6 / o_.rate / 3.0);  // three players take turns at a table
    const std::size_t total = static_cast<std::size_t>(o_.players + o_.burst);
    players_.resize(total);
    for (std::size_t i = 0; i < total; ++i) {
        // The names continue one numbering across both groups. For example, 300 players and a
        // burst of 50 give p0–p299 and b300–b349, so every name is distinct.
        players_[i].name = (i < static_cast<std::size_t>(o_.players) ? "p" : "b") + std::to_string(i);
        players_[i].burst = i >= static_cast<std::size_t>(o_.players);
    }

    // Seated players log in three at a time, so that each table is three of them.
    const Us loginStart = NowUs();
    // Each trio is waited on in 1 ms slices until all three are seated, any one is refused, or 30
    // s pass. Only then does the next trio connect.
    for (std::size_t i = 0; i < static_cast<std::size_t>(o_.players); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) Open(i + k);
        const Us deadline = NowUs() + 30000000;
        while (NowUs() < deadline) {
            Pump(NowUs() + 1000);
            if (players_[i].seatBit && players_[i + 1].seatBit && players_[i + 2].seatBit) break;
            if (players_[i].failed || players_[i + 1].failed || players_[i + 2].failed) break;
        }
    }
    const Us loginEnd = NowUs();
    std::size_t seated = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(o_.players); ++i) seated += players_[i].seatBit ? 1 : 0;

    // Warm-up: every table gets going.
    Pump(NowUs() + 3000000);
    // Taken after the warm-up, so the processor figure covers only the measured interval.
    const Proc before = ReadProc(server_);
    measuring_ = true;
    const Us start = NowUs();
    const Us end = start + static_cast<Us>(o_.seconds) * 1000000;
    if (o_.burst > 0) {
        // The burst starts a third of the way in. For example, `--seconds 30` starts it at 10 s.
        Pump(start + (end - start) / 3);
        burstFrom_ = NowUs();
        for (std::size_t i = static_cast<std::size_t>(o_.players); i < total; ++i) Open(i);
        while (NowUs() < end) {
            Pump(std::min(end, NowUs() + 10000));
            bool done = true;
            for (std::size_t i = static_cast<std::size_t>(o_.players); i < total; ++i)
                if (!players_[i].loggedIn && !players_[i].failed && players_[i].fd >= 0) done = false;
            if (done) break;
        }
        burstTo_ = NowUs();
    }
    Pump(end);
    // This is the real elapsed time, which can be slightly longer than `--seconds`.
    const double seconds = static_cast<double>(NowUs() - start) / 1e6;
    const Proc after = ReadProc(server_);

    std::size_t held = 0;
    for (const Player& p : players_) held += p.fd >= 0 ? 1 : 0;
    const std::size_t samples = turnaround_.size();
    // Percentile reorders `turnaround_`. The count is taken beforehand, and the maximum is
    // unaffected by the order.
    const double p50 = Percentile(turnaround_, 0.50);
    const double p99 = Percentile(turnaround_, 0.99);
    const double max = turnaround_.empty() ? 0 : static_cast<double>(*std::max_element(turnaround_.begin(), turnaround_.end())) / 1000.0;

    std::printf("players %d (%d tables), %.2f calls/s each, %d hash iterations, %.0f s measured%s\n", o_.players,
                o_.players / 3, o_.rate, o_.iterations, seconds, o_.realtime ? ", game thread real-time" : "");
    std::printf("logins of the seated players: %zu in %.2f s, %.0f logins/s\n", seated,
                static_cast<double>(loginEnd - loginStart) / 1e6,
                static_cast<double>(seated) / (static_cast<double>(loginEnd - loginStart) / 1e6));
    std::printf("connections held: %zu of %zu (lost %llu, refused %llu, sent away %llu)\n", held, total,
                static_cast<unsigned long long>(lost_), static_cast<unsigned long long>(refused_),
                static_cast<unsigned long long>(forcedLeaves_));
    std::printf("packets/s: %.0f to the server, %.0f from the server\n", static_cast<double>(packetsOut_) / seconds,
                static_cast<double>(packetsIn_) / seconds);
    std::printf("calls: %zu (%.0f/s), hands over: %llu\n", samples, static_cast<double>(samples) / seconds,
                static_cast<unsigned long long>(handsOver_));
    std::printf("call turnaround: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", p50, p99, max);
    if (o_.burst > 0) {
        std::vector<Us> waits;
        std::size_t ok = 0;
        for (std::size_t i = static_cast<std::size_t>(o_.players); i < total; ++i) {
            const Player& p = players_[i];
            if (p.loggedIn) {
                ++ok;
                // The wait runs from the connect attempt to the accepted reply.
                waits.push_back(p.loginDoneAt - p.loginSentAt);
            }
        }
        const double span = static_cast<double>(burstTo_ - burstFrom_) / 1e6;
        std::printf("login burst: %zu of %d accepted in %.2f s, %.0f logins/s, wait p50 %.0f ms, max %.0f ms\n", ok,
                    o_.burst, span, static_cast<double>(ok) / span, Percentile(waits, 0.5),
                    waits.empty() ? 0.0 : static_cast<double>(*std::max_element(waits.begin(), waits.end())) / 1000.0);
        std::printf("turnaround during the burst: %llu calls, max %.3f ms\n",
                    static_cast<unsigned long long>(burstCalls_), static_cast<double>(burstMaxTurnaround_) / 1000.0);
    }
    // /proc/PID/stat counts every thread of the server, so the figure can exceed 100 % when the
    // login and writer workers are busy.
    std::printf("server: RSS %.1f MiB (peak %.1f MiB), processor %.1f %% of one core while measured\n",
                static_cast<double>(after.rssKb) / 1024.0, static_cast<double>(after.peakKb) / 1024.0,
                100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds);

    for (Player& p : players_)
        if (p.fd >= 0) ::close(p.fd);
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    ::signal(SIGPIPE, SIG_IGN);
    Load load(o);
    return load.Run();
}
