/*
 * Routes termination signals into the Qt event loop through a socket pair. The handler only writes
 * the signal's number as one byte; a socket notifier on the other end reads that byte and calls
 * the callback on the event loop.
 */
#include "lobby/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zindle::lobby {

namespace {
int signalPipe[2] = {-1, -1};

// write may be called inside a signal handler, where Qt calls may not. Its result is not used.
void OnSignal(int signo) {
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

bool RouteTerminationSignals(std::function<void(int)> onSignal) {
    // SOCK_CLOEXEC keeps both ends out of programs the lobby launches.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(onSignal)] {
        unsigned char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1) handler(byte);
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls the signal interrupted resume instead of failing.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0 &&
           ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

}  // namespace zindle::lobby
