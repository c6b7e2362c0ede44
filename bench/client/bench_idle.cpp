// The client seated at a table with no traffic, against a bare Qt event loop with one
// 50 ms timer, measured side by side in one run: CPU time and wakeups (context switches)
// over the same interval. Prints the ratio; asserts nothing.
//
// Usage: bench_idle [--seconds N]   (default 60)

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <string>

#include "proc_stats.h"
#include "seated_client.h"

using namespace zindle::bench;

namespace {

struct Sample {
    ProcStats before;
    ProcStats after;
    double CpuMs() const { return static_cast<double>(after.cpuNs - before.cpuNs) / 1e6; }
    double WakeupsPerSecond(double seconds) const {
        return static_cast<double>(after.switches - before.switches) / seconds;
    }
};

void Print(const char* who, const Sample& s, double seconds) {
    std::printf("%-28s cpu %8.1f ms (%5.2f %% of a core)   wakeups %6.1f /s\n", who, s.CpuMs(),
                100.0 * s.CpuMs() / (seconds * 1000.0), s.WakeupsPerSecond(seconds));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    }

    QProcess reference;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    reference.setProcessEnvironment(env);
    reference.start(Sibling("bench_bare_loop"), {});
    if (!reference.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_idle: cannot start bench_bare_loop\n");
        return 1;
    }

    SeatedClient client;
    client.Launch();
    if (!client.WaitSeated()) {
        std::fprintf(stderr, "bench_idle: the client did not log in\n%s\n", client.Stderr().c_str());
        return 1;
    }
    // Let the start-up settle (the opening music, the first layout, the seats' pictures).
    zindle::e2e::WaitFor([] { return false; }, 3000);
    if (!client.Running()) {
        std::fprintf(stderr, "bench_idle: the client ended\n%s\n", client.Stderr().c_str());
        return 1;
    }

    std::printf("Idle for %d s: the client seated at a table without traffic, and a bare Qt event loop "
                "with one 50 ms timer (offscreen)\n",
                seconds);
    Sample c, r;
    c.before = ReadProcStats(static_cast<pid_t>(client.Pid()));
    r.before = ReadProcStats(static_cast<pid_t>(reference.processId()));
    zindle::e2e::WaitFor([] { return false; }, seconds * 1000);
    c.after = ReadProcStats(static_cast<pid_t>(client.Pid()));
    r.after = ReadProcStats(static_cast<pid_t>(reference.processId()));
    if (!c.before.ok || !c.after.ok || !r.before.ok || !r.after.ok) {
        std::fprintf(stderr, "bench_idle: a process ended during the measurement\n");
        return 1;
    }
    Print("client (zindle)", c, seconds);
    Print("reference (bare loop)", r, seconds);
    const double ratio = r.CpuMs() > 0 ? c.CpuMs() / r.CpuMs() : 0;
    std::printf("CPU ratio client / reference: %.2f (goal <= 1.5)\n", ratio);
    std::printf("client wakeups per second: %.1f (goal <= 21)\n", c.WakeupsPerSecond(seconds));

    reference.kill();
    reference.waitForFinished(3000);
    return 0;
}
