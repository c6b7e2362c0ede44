/*
 * Runs the game's TCP side on one epoll descriptor that a QSocketNotifier watches on the Qt loop.
 * The listener is tagged 0 and each connection by its id, so OnEvents can dispatch to Accept,
 * Write and Read. Reads are cut into fixed-size packets for each connection and handed to the
 * core, with a cap on packets per second. Sends go straight to the socket; only what the kernel
 * will not take is queued, and EPOLLOUT is watched only while queued bytes remain. Closing goes
 * Close, then Finish (half-close plus a queued Gone), then Gone, which removes the descriptor and
 * tells the core; a 100 ms timer drives the core's Tick.
 */
#include "server/network.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zindle::server {

namespace {
// Period of the core's Tick.
constexpr int kTickMs = 100;
constexpr int kMaxPacketsPerSecond = 100;          // the client sends at most 20
// Cap on one connection's queued output; a send that would pass it closes the connection.
constexpr std::size_t kMaxUnsentBytes = 1 << 20;   // a reader that stopped reading
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kAcceptPauseMs = 250;                // out of descriptors: try again after this
constexpr int kEventsPerWake = 256;
constexpr std::uint64_t kListenerTag = 0;          // connection ids start at 1
constexpr int kBacklog = 1024;

std::string AddressText(const sockaddr_storage& a) {
    // Zero-filled, so a family other than IPv4 or IPv6 yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
    }
    return text;
}
}  // namespace

void FrameBuffer::Append(const char* data, std::size_t n) {
    // The buffer is reset only when every byte has been consumed, so appending after a drain
    // starts at offset 0 instead of growing behind a dead prefix.
    if (start_ > 0 && start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.append(data, n);
}

std::optional<protocol::Packet> FrameBuffer::Next() {
    protocol::Packet p;
    if (!Next(p)) return std::nullopt;
    return p;
}

bool FrameBuffer::Next(protocol::Packet& p) {
    // With less than a whole packet pending, nothing changes and the bytes wait for the next
    // Append.
    if (Pending() < protocol::kPacketSize) return false;
    std::memcpy(p.data(), bytes_.data() + start_, protocol::kPacketSize);
    start_ += protocol::kPacketSize;
    // Consumed bytes are not erased after every packet. The buffer is cleared when drained, or
    // compacted once the consumed prefix passes 64 KiB, so the cost of erasing is paid rarely.
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ > 64 * 1024) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    return true;
}

// One read buffer serves every connection, because reads happen one at a time on this thread.
NetworkServer::NetworkServer(Logger& log, QObject* parent) : QObject(parent), log_(log), readBuffer_(kReadChunk) {
    clock_.start();
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    // The notifier watches the epoll descriptor itself, which becomes readable whenever any
    // registered socket has an event.
    notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnEvents(); });
    connect(&tick_, &QTimer::timeout, this, [this] {
        // The timer starts at construction, before SetCore, hence the null check on core_.
        if (core_) core_->Tick(Now());
    });
    tick_.start(kTickMs);
}

NetworkServer::~NetworkServer() {
    // The notifier is dropped first, so it never watches a descriptor that has been closed.
    notifier_.reset();
    for (auto& [id, c] : connections_) ::close(c.fd);
    if (listener_ >= 0) ::close(listener_);
    if (epoll_ >= 0) ::close(epoll_);
}

bool NetworkServer::Listen(const QString& host, quint16 port, std::string* error) {
    // No host: every interface, IPv6 and IPv4 alike (IPv4 peers show as ::ffff:a.b.c.d).
    const QHostAddress address = host.isEmpty() ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(host);
    if (address.isNull()) {
        if (error) *error = "not an address: " + host.toStdString();
        return false;
    }
    sockaddr_storage a{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto& a6 = reinterpret_cast<sockaddr_in6&>(a);
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a6.sin6_addr, &bytes, sizeof bytes);
        len = sizeof a6;
    } else {
        auto& a4 = reinterpret_cast<sockaddr_in&>(a);
        a4.sin_family = AF_INET;
        a4.sin_port = htons(port);
        a4.sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof a4;
    }
    listener_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Only with no host is IPV6_V6ONLY switched off, so one socket takes both IPv6 and IPv4 peers.
    if (host.isEmpty()) {
        const int zero = 0;
        ::setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    }
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, kBacklog) != 0) {
        const std::string why = std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        // A machine without IPv6 still listens on every IPv4 interface.
        if (host.isEmpty() && address.protocol() == QAbstractSocket::IPv6Protocol) return Listen("0.0.0.0", port, error);
        if (error) *error = why;
        return false;
    }
    // The port is read back from the socket, so Port() reports the port the kernel chose when port
    // 0 was asked for.
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenerTag;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev);
    // Tells PauseAccepting that the listener is registered with epoll.
    accepting_ = true;
    return true;
}

void NetworkServer::OnEvents() {
    epoll_event events[kEventsPerWake];
    // Timeout 0 never blocks, because the notifier has already reported events. With the default
    // level-triggered epoll, events beyond 256 keep the descriptor readable and are taken on the
    // next wake.
    const int n = ::epoll_wait(epoll_, events, kEventsPerWake, 0);
    for (int i = 0; i < n; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kListenerTag) {
            Accept();
            continue;
        }
        const ConnId conn = tag;
        auto it = connections_.find(conn);
        // Skips a connection removed or finishing earlier in this same batch of events.
        if (it == connections_.end() || it->second.finishing) continue;
        // Pending output is written before input is read; Read looks the connection up again, so a
        // Gone inside Write leaves it nothing to do.
        if (events[i].events & EPOLLOUT) Write(conn);
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Read(conn);
    }
}

void NetworkServer::Accept() {
    // Loops until the queue is empty, because one readiness report can cover several pending
    // connections.
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors end the loop for now; any connection still queued is reported again by
            // the listener.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return;
            // Out of descriptors or memory: the pending connection stays in the queue and
            // the listener would report it again at once; it rests instead.
            log_.Limited(LogLevel::Warn, "accept-failed", "cannot accept connections (", std::strerror(errno),
                         "); pausing for ", kAcceptPauseMs, " ms");
            PauseAccepting();
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        const ConnId id = nextConn_++;
        Connection& c = connections_[id];
        c.fd = fd;
        c.windowStart = Now();
        epoll_event ev{};
        // Input only at first; Watch adds EPOLLOUT only while unsent bytes remain.
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = id;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
        const std::string address = AddressText(peer);
        log_.Debug("connection ", id, " from ", address);
        // The core hears of the connection, with its peer address, before any of its packets.
        if (core_) core_->OnConnect(id, Now(), address);
    }
}

void NetworkServer::PauseAccepting() {
    // Repeated failures during a pause do not stack timers or remove the listener twice.
    if (!accepting_) return;
    accepting_ = false;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kListenerTag;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev);
        accepting_ = true;
    });
}

void NetworkServer::Read(ConnId conn) {
    protocol::Packet packet;
    for (;;) {
        auto it = connections_.find(conn);
        if (it == connections_.end() || it->second.finishing) return;
        Connection& c = it->second;
        const ssize_t n = ::recv(c.fd, readBuffer_.data(), readBuffer_.size(), 0);
        // A read of 0 means the peer closed its side.
        if (n == 0) return Gone(conn);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            return Gone(conn);
        }
        if (c.closing) continue;  // told to go: what it says is read and dropped
        std::size_t at = 0;
        const auto size = static_cast<std::size_t>(n);
        while (at < size) {
            // Looked up again for every packet, since the core's handling of the previous packet
            // may close, finish or remove this connection.
            auto again = connections_.find(conn);
            if (again == connections_.end() || again->second.closing || again->second.finishing) break;
            Connection& k = again->second;
            // Bytes fill the partial packet until it is whole. Example: if a packet were 64 bytes
            // and 20 were already held, a 100-byte read completes one packet with 44 bytes, then
            // holds the remaining 56.
            const std::size_t take = std::min(protocol::kPacketSize - k.partialFill, size - at);
            std::memcpy(k.partial.data() + k.partialFill, readBuffer_.data() + at, take);
            k.partialFill += take;
            at += take;
            if (k.partialFill < protocol::kPacketSize) break;
            k.partialFill = 0;
            std::memcpy(packet.data(), k.partial.data(), protocol::kPacketSize);
            const Ms now = Now();
            // Fixed one-second windows that start at the first packet after the previous window
            // ends; the 101st packet within one window closes the connection.
            if (now - k.windowStart >= 1000) {
                k.windowStart = now;
                k.packetsInWindow = 0;
            }
            if (++k.packetsInWindow > kMaxPacketsPerSecond) {
                log_.Limited(LogLevel::Warn, "flood", "connection ", conn, " floods the server; closed");
                return Gone(conn);
            }
            if (core_) core_->OnPacket(conn, packet, now);
        }
        // A short read means the socket is drained; a full buffer may mean more bytes are waiting,
        // so the loop reads again.
        if (size < readBuffer_.size()) return;
    }
}

void NetworkServer::Watch(ConnId conn, Connection& c, bool write) {
    // No epoll_ctl call is made when the wanted state is already set.
    if (c.wantWrite == write) return;
    c.wantWrite = write;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (write ? EPOLLOUT : 0u);
    ev.data.u64 = conn;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
}

void NetworkServer::Send(ConnId conn, const protocol::Packet& packet) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || it->second.closing || it->second.finishing) return;
    Connection& c = it->second;
    const char* data = reinterpret_cast<const char*>(packet.data());
    std::size_t size = packet.size();
    // A direct send happens only while nothing is queued; otherwise new bytes would overtake
    // queued ones.
    if (c.unsent.empty()) {
        const ssize_t n = ::send(c.fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(size)) return;
        // A hard error finishes the connection; EAGAIN or a partial send falls through and queues
        // what is left.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Finish(conn);
            return;
        }
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    // Example: with 1,048,000 bytes queued, queuing 600 more passes the 1 MiB (1,048,576-byte) cap
    // and closes the connection.
    if (c.unsent.size() + size > kMaxUnsentBytes) {
        log_.Limited(LogLevel::Warn, "not-reading", "connection ", conn, " does not read; closed");
        Finish(conn);
        return;
    }
    c.unsent.append(data, size);
    Watch(conn, c, true);
}

void NetworkServer::Write(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    while (!c.unsent.empty()) {
        const ssize_t n = ::send(c.fd, c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            // Any other send error drops the connection at once.
            return Gone(conn);
        }
        c.unsent.erase(0, static_cast<std::size_t>(n));
    }
    // Once the queue is empty EPOLLOUT is dropped; with level-triggered epoll it would otherwise
    // report writable without end.
    Watch(conn, c, false);
    // A Close that waited for queued output completes now that it has been sent.
    if (c.closing) Finish(conn);
}

void NetworkServer::Close(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || it->second.closing) return;
    it->second.closing = true;
    // What is queued goes out first.
    if (it->second.unsent.empty()) Finish(conn);
}

void NetworkServer::Finish(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end() || it->second.finishing) return;
    it->second.finishing = true;
    ::shutdown(it->second.fd, SHUT_WR);
    QMetaObject::invokeMethod(this, [this, conn] { Gone(conn); }, Qt::QueuedConnection);
}

void NetworkServer::Gone(ConnId conn) {
    auto it = connections_.find(conn);
    // A second call for the same id finds nothing and does nothing.
    if (it == connections_.end()) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    ::close(it->second.fd);
    connections_.erase(it);
    // The core is told after the erase, so any Send it makes to this id is ignored.
    if (core_) core_->OnDisconnect(conn, Now());
}

void NetworkServer::VerdictsReady() {
    // Many notifications, from any thread, collapse into one queued call until it runs. Example:
    // three verdicts before the loop gets to it lead to a single CompleteLogins.
    if (verdictsPosted_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] {
        // The flag is cleared before CompleteLogins runs, so a verdict that arrives during that
        // call posts another one.
        verdictsPosted_ = false;
        if (core_) core_->CompleteLogins(Now());
    }, Qt::QueuedConnection);
}

}  // namespace zindle::server
