// zindle-server: the reference game server. One process, one thread, many tables.

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

#include "server/account_store.h"
#include "server/credentials.h"
#include "server/http_pages.h"
#include "server/http_responder.h"
#include "server/logger.h"
#include "server/network.h"
#include "server/options.h"
#include "server/server_core.h"
#include "server/store_location.h"
#include "server/settlement_journal.h"
#include "server/store_service.h"

#include <map>
#include <optional>

namespace {
// Both ends of a socket pair: the signal handler writes to [1] and the event loop watches [0], so
// a signal becomes an ordinary event.
int signalPipe[2] = {-1, -1};

// Only write(), which is async-signal-safe, runs in the handler; the quit itself happens later on
// the main loop.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

bool InstallSignalHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace zindle::server;
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // When no options come back, the parse either failed (message to standard error, status 2) or
    // produced text to print to standard output before exiting with 0.
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.options) {
        (parsed.failed ? std::cerr : std::cout) << parsed.message;
        return parsed.failed ? 2 : 0;
    }
    Options options = *parsed.options;
    Logger log(options.logLevel);
    if (!InstallSignalHandlers()) {
        log.Error("cannot install the signal handlers");
        // Waits until the error line is written before exiting.
        log.Flush();
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);

    std::string error;
    // Under systemd the password arrives as the service's credential, a file only this
    // process can read.
    options.dbPasswordFile = DbPasswordFile(options.dbPasswordFile, std::getenv("CREDENTIALS_DIRECTORY"));
    std::optional<StoreLocation> location = ParseStoreLocation(options.db, &error);
    if (!location || !LoadStorePassword(*location, options.dbPasswordFile, &error)) {
        log.Error("--db: ", error);
        return 1;
    }
    // Zero-filled, and given one byte less than its size, so the name stays terminated even when
    // it is truncated.
    char hostName[256] = {};
    ::gethostname(hostName, sizeof hostName - 1);
    // The default is "host:port", for example "box:4000"; the stored tables are loaded and the
    // journal path is chosen under this name.
    const std::string instance =
        options.instance.empty() ? std::string(hostName) + ":" + std::to_string(options.port) : options.instance;
    StoreService store(*location, options.hashIterations, instance, log);
    store.SetJournal(SettlementJournalPath(options.journal, *location, instance));
    if (!store.Open(&error)) {
        log.Error("cannot open the account store ", location->Describe(), ": ", error);
        return 1;
    }

    NetworkServer network(log);
    std::unique_ptr<HttpResponder> http;
    // Set before options.core is handed to ServerCore, so the core is built knowing the notice
    // page's address.
    if (options.httpPort != 0)
        options.core.pageUrl = "http://127.0.0.1:" + std::to_string(options.httpPort) + kNoticePath;
    ServerCore core(options.core, store, network, log);
    network.SetCore(&core);
    // VerdictsReady only sets an atomic flag and queues a call on the loop, so the notifier can
    // run on another thread.
    store.SetVerdictNotifier([&network] { network.VerdictsReady(); });

    // The tables a previous run left, with their players' accounts as booked.
    const std::vector<TableRecord> left = store.Store().LoadTables(instance);
    // Only human seats have accounts to load; a seat whose account no longer loads is left out of
    // the map.
    if (!left.empty()) {
        std::map<std::string, Account> accounts;
        for (const TableRecord& t : left)
            for (const SeatRecord& seat : t.seats)
                if (seat.kind == SeatRecord::Kind::Human)
                    if (auto a = store.Store().Load(seat.name)) accounts[seat.name] = *a;
        // Tables are resumed before any listening starts, so they are in place before the first
        // client connects.
        core.Resume(left, accounts, network.Now());
    }

    if (!network.Listen(QString::fromStdString(options.host), options.port, &error)) {
        log.Error("cannot listen on port ", options.port, ": ", error);
        return 1;
    }
    if (options.httpPort != 0) {
        http = std::make_unique<HttpResponder>(log, [&core] { return core.Describe(); });
        if (!http->Listen(options.httpPort, &error)) {
            log.Error("cannot serve pages on port ", options.httpPort, ": ", error);
            return 1;
        }
    }
    log.Info("listening on port ", network.Port(), options.seeded ? ", seeded" : "",
             options.core.openRegistration ? ", open registration" : "", ", accounts in ", location->Describe(),
             ", instance ", instance, left.empty() ? "" : ", ", left.empty() ? std::string() : std::to_string(left.size()) + " table(s) taken up");

    // The read end becomes readable once a signal's byte arrives.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // Consumes the byte so the notifier does not fire again for the same signal.
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        log.Info("stopping");
        app.quit();
    });

    // Operator commands, one a line; standard input at its end (or absent) is left alone.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        const auto n = ::read(STDIN_FILENO, buf, sizeof buf);
        // At end of input or on an error the notifier is disabled; otherwise a closed standard
        // input would keep reporting readable.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        // Bounds pending: past 64 KiB everything collected so far is dropped and none of it runs.
        if (pending.size() > 64 * 1024) pending.clear();
        std::size_t end;
        // Several lines arriving in one read run in order; a trailing part-line waits for its
        // newline.
        while ((end = pending.find('\n')) != std::string::npos) {
            const OperatorCommand c = ParseOperatorLine(pending.substr(0, end));
            pending.erase(0, end + 1);
            switch (c.verb) {
                case OperatorCommand::Verb::None: break;
                case OperatorCommand::Verb::Kick:
                    if (!core.Kick(c.name, c.text, network.Now())) log.Warn("kick: nobody called ", c.name);
                    break;
                case OperatorCommand::Verb::Say: core.Announce(c.text); break;
                // The table listing goes straight to standard error, not through the logger.
                case OperatorCommand::Verb::Tables: std::cerr << core.Describe(); break;
                case OperatorCommand::Verb::Quit: app.quit(); break;
                case OperatorCommand::Verb::Help:
                case OperatorCommand::Verb::Unknown:
                    std::cerr << OperatorHelp() << '\n';
                    break;
            }
        }
    });

    const int rc = app.exec();
    // After the loop ends, the store flushes its pending writes before the final log line, and
    // log.Flush makes sure "stopped" is written before exit.
    store.Flush();
    log.Info("stopped");
    log.Flush();
    return rc;
}
