#pragma once
#include <functional>
#include <string>

namespace zindle::platform {

// The running program: its folder and the way it ends.
class Program {
public:
    virtual ~Program() = default;
    // Folder of the executable (chat.ini, info.vq and zindle.ini live there).
    virtual std::string Folder() const = 0;
    // Where the program writes files it keeps between runs (the results history): its
    // own folder when that is writable, otherwise the user's data folder for the program
    // (created when missing). Empty when neither can be written.
    virtual std::string DataFolder() const = 0;
    // Asks the event loop to end the process with this exit code.
    virtual void Exit(int code) = 0;

    // The system asks the program to end (a terminal closed, the lobby's kernel-sent end
    // on its death, an operator's kill): the game may say goodbye first.
    std::function<void()> onTerminationRequest;
};

}  // namespace zindle::platform
