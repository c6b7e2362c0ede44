#pragma once
// Runs a piece of a test in a child process, so that a fault the test looks for (a read
// that never returns, a crash, memory without end) ends the child, not the test program.

#include <chrono>
#include <functional>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zindle::testing {

struct ChildOutcome {
    bool finished = false;  // ended by itself within the time
    int exitCode = -1;      // its exit code when it ended normally; -1 after a signal
};

// `body`'s result becomes the child's exit code (0..255). The child has `memoryBytes` of
// address space at most and is killed after `limit`.
inline ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit,
                               rlim_t memoryBytes = rlim_t{2} << 30) {
    const pid_t child = ::fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitiser reserves far more than any limit
        const rlimit memory{memoryBytes, memoryBytes};
        ::setrlimit(RLIMIT_AS, &memory);
#else
        (void)memoryBytes;
#endif
        int code = 255;
        try {
            code = body();
        } catch (...) {
            code = 254;
        }
        ::_exit(code);
    }
    ChildOutcome outcome;
    if (child < 0) return outcome;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.finished = true;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace zindle::testing
