#pragma once

#include "platform/program.h"

namespace zindle::platform::qt {

// A file of this name in the program's folder marks an installed client: its folder belongs
// to the package system, so the client keeps what it writes in the user's data folder even
// where it could write its own folder (as root can).
inline constexpr const char* kInstalledMarker = "installed";

// Exit is queued on the event loop, so the caller's handler finishes first. It may come
// before the loop runs: main then asks ExitRequested() and returns PendingExitCode().
class QtProgram final : public Program {
public:
    std::string Folder() const override;
    std::string DataFolder() const override;
    // The choice DataFolder makes for a program living in `own`: `own` when it is a
    // writable folder of a client that is not installed, else the user's data folder
    // ($XDG_DATA_HOME/zindle, ~/.local/share/zindle by default), created when missing.
    static std::string DataFolderFor(const std::string& own);
    void Exit(int code) override;

    // From now on SIGTERM, SIGHUP and SIGINT raise onTerminationRequest on the event loop
    // instead of killing the process at once. A program that has not ended five seconds
    // after the signal is ended by the system. Once per process.
    bool CatchTerminationSignals();

    bool ExitRequested() const { return exitRequested_; }
    int PendingExitCode() const { return exitCode_; }

private:
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace zindle::platform::qt
