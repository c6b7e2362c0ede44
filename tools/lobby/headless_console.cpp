/*
 * Drives the lobby from standard input and reports on standard output, one line per event. A
 * socket notifier on stdin calls ReadInput, which buffers the bytes in `pending_` and hands each
 * complete line to Run. Run parses the line and calls LobbyCore. The core's signals are printed as
 * they come, and the client's exit ends the event loop with the client's status.
 */
#include "lobby/headless_console.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "lobby/console_commands.h"
#include "lobby/lobby_core.h"

namespace zindle::lobby {

namespace {
// Exit status of a client ended by a signal: QProcess does not tell which one.
constexpr int kCrashExitCode = 128;
}

// Flushing after each line lets a reader at the other end of a pipe see every event at once.
void PrintLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Errors go to stderr with the program's name in front, apart from the event lines.
void PrintError(const std::string& line) {
    std::fputs(("zindle-lobby: " + line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

HeadlessConsole::HeadlessConsole(LobbyCore& core, QObject* parent)
    : QObject(parent), core_(core), input_(STDIN_FILENO, QSocketNotifier::Read) {
    connect(&input_, &QSocketNotifier::activated, this, &HeadlessConsole::ReadInput);

    connect(&core_, &LobbyCore::clientConnected, this, [] { PrintLine("connected"); });
    connect(&core_, &LobbyCore::clientDisconnected, this, [] { PrintLine("disconnected"); });
    connect(&core_, &LobbyCore::messageReceived, this, [](quint32 m, const QString& meaning) {
        PrintLine("received " + std::to_string(m) + " " + meaning.toStdString());
    });
    connect(&core_, &LobbyCore::messageSent, this, [](quint32 m, const QString& meaning) {
        PrintLine("sent " + std::to_string(m) + " " + meaning.toStdString());
    });
    connect(&core_, &LobbyCore::clientLaunched, this, [this](const QString& watching) {
        PrintLine("launched " + core_.ClientProgram().toStdString() +
                  (watching.isEmpty() ? std::string() : " watching " + watching.toStdString()));
    });
    // The lobby's exit status mirrors the client's: its exit code, or 128 when it crashed.
    connect(&core_, &LobbyCore::clientExited, this, [](int code, bool crashed) {
        PrintLine(crashed ? std::string("client crashed") : "client exited " + std::to_string(code));
        QCoreApplication::exit(crashed ? kCrashExitCode : code);
    });
}

// This reads at most 4096 bytes per call; the notifier calls again while more input waits.
void HeadlessConsole::ReadInput() {
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // An interrupted or would-block read is not end of input; the notifier calls again later.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // Zero is end of file, and any other failure is treated the same. The notifier is switched off
    // so that it stops firing on a stream with nothing left.
    if (n <= 0) {
        // End of input: the lobby goes on serving its client; a last unterminated line
        // still counts.
        input_.setEnabled(false);
        if (!pending_.isEmpty()) {
            const std::string last = pending_.toStdString();
            pending_.clear();
            Run(last);
        }
        return;
    }
    // A line split across reads waits in `pending_` until its newline arrives.
    pending_.append(chunk, n);
    // Every complete line. `quit` drops whatever follows it.
    qsizetype nl;
    while ((nl = pending_.indexOf('\n')) >= 0) {
        std::string line = pending_.left(nl).toStdString();
        // The line is taken out before Run, because Run clears `pending_` on quit; the loop then
        // finds no newline and stops.
        pending_.remove(0, nl + 1);
        // This strips the carriage return of CRLF input, so "launch\r\n" reads as "launch".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Run(line);
    }
}

void HeadlessConsole::Run(const std::string& line) {
    const ConsoleCommand c = ParseConsoleCommand(line);
    QString error;
    switch (c.verb) {
        case ConsoleCommand::Verb::Nothing: break;
        case ConsoleCommand::Verb::Help: PrintLine(ConsoleHelp()); break;
        case ConsoleCommand::Verb::Bad: PrintError(c.error); break;
        case ConsoleCommand::Verb::Launch:
            if (!core_.Launch(&error)) PrintError(error.toStdString());
            break;
        case ConsoleCommand::Verb::Watch:
            if (!core_.Watch(c.watch, &error)) PrintError(error.toStdString());
            break;
        case ConsoleCommand::Verb::Send:
            if (!core_.Send(c.message, &error)) PrintError(error.toStdString());
            break;
        case ConsoleCommand::Verb::Quit:
            // Input is switched off and the buffer cleared, so lines after quit in the same chunk
            // are never run. exit(0) takes effect when control returns to the event loop.
            input_.setEnabled(false);
            pending_.clear();
            QCoreApplication::exit(0);
            break;
    }
}

}  // namespace zindle::lobby
