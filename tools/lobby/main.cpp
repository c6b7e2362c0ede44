// zindle-lobby: a stand-in for the game lobby. It opens the lobby channel under its title,
// launches the client with the lobby's command line, shows every message the client posts
// with its meaning, and sends the client what a lobby may tell it. With a window by
// default; `--headless` runs it from standard input and output. `--help` lists the options.

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lobby/client_line.h"
#include "lobby/headless_console.h"
#include "lobby/lobby_core.h"
#include "lobby/lobby_options.h"
#include "lobby/lobby_window.h"
#include "lobby/termination_signals.h"

namespace {

std::string ProgramDir(const char* argv0) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path().string();
    return std::filesystem::absolute(argv0, ec).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zindle::lobby;
    // The options are read before any application object exists: `--help`, a mistake and
    // `--headless` need no display.
    const ParsedLobbyOptions parsed = ParseLobbyOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                        ProgramDir(argv[0]), [](const char* n) { return std::getenv(n); });
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.failed ? stderr : stdout);
        return parsed.failed ? 2 : 0;
    }
    const LobbyOptions& options = *parsed.options;
    ::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<QCoreApplication> app;
    if (options.headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("zindle-lobby");
    const bool routed = RouteTerminationSignals([](int signo) { QCoreApplication::exit(128 + signo); });
    if (!routed) PrintError("cannot route the termination signals; the client outlives a killed lobby");

    LobbyCore core({options.line.lobbyTitle, QString::fromStdString(options.clientProgram),
                    QString::fromStdString(BuildClientLine(options.line))});
    QString error;
    if (!core.Listen(&error)) {
        PrintError(error.toStdString());
        return 1;
    }
    PrintLine("listening " + core.ChannelPath().toStdString());

    std::unique_ptr<HeadlessConsole> console;
    std::unique_ptr<LobbyWindow> window;
    if (options.headless) {
        console = std::make_unique<HeadlessConsole>(core);
    } else {
        window = std::make_unique<LobbyWindow>(core);
        if (options.watch) window->SetWatchTarget(*options.watch);
        window->show();
    }
    if (options.launchAtStart) {
        if (window) {
            // The window shows a failure and can try again.
            if (options.watch) {
                window->Watch();
            } else {
                window->Launch();
            }
        } else if (!(options.watch ? core.Watch(*options.watch, &error) : core.Launch(&error))) {
            // Headless, nothing else would ever end the lobby.
            PrintError(error.toStdString());
            return 1;
        }
    }
    const int code = QCoreApplication::exec();
    // The client goes with the lobby that launched it.
    core.StopClient();
    return code;
}
