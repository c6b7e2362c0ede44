// The client seated at a table with no traffic, against a bare Qt event loop with one
// 50 ms timer, measured side by side: CPU time and wakeups (context switches) over the
// same interval. Twice: the client without the web panels' engine module (the client
// itself), and the client as installed, with the module and both panels showing pages (its
// whole process tree: the engine's renderer counts). Both play the start-up music when
// there is an audio server (PULSE_SERVER, or a PulseAudio daemon of the benchmark's own).
// Prints the ratios; asserts nothing.
//
// Usage: bench_idle [--seconds N]   (default 60, for each of the two)

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio_server.h"
#include "proc_stats.h"
#include "seated_client.h"

using namespace zindle::bench;

namespace {

// Let the start-up settle (the opening music, the first layout, the seats' pictures, the
// panels' pages and what the client gives back after them).
constexpr int kSettleMs = 6000;

struct Window {
    double clientCpuMs = 0;          // the client's process tree
    double clientWakeupsPerS = 0;    // the client's own process
    double referenceCpuMs = 0;
    double referenceWakeupsPerS = 0;
    bool musicPlaying = false;
};

bool Measure(const SeatOptions& options, pid_t reference, const AudioServer& audio, int seconds, Window& out) {
    SeatedClient client(options);
    client.Launch();
    if (!client.WaitSeated()) {
        std::fprintf(stderr, "bench_idle: the client did not log in\n%s\n", client.Stderr().c_str());
        return false;
    }
    if (options.webModule && !client.WaitPanelsShown()) {
        std::fprintf(stderr, "bench_idle: the client's panels did not both show\n%s\n", client.Stderr().c_str());
        return false;
    }
    zindle::e2e::WaitFor([] { return false; }, kSettleMs);
    const auto pid = static_cast<pid_t>(client.Pid());
    const auto treeBefore = ReadTree(pid);
    const ProcStats c0 = ReadProcStats(pid);
    const ProcStats r0 = ReadProcStats(reference);
    zindle::e2e::WaitFor([] { return false; }, seconds * 1000);
    const auto treeAfter = ReadTree(pid);
    const ProcStats c1 = ReadProcStats(pid);
    const ProcStats r1 = ReadProcStats(reference);
    if (!c0.ok || !c1.ok || !r0.ok || !r1.ok || !client.Running()) {
        std::fprintf(stderr, "bench_idle: a process ended during the measurement\n%s\n", client.Stderr().c_str());
        return false;
    }
    out.clientCpuMs = static_cast<double>(TreeCpuNs(treeBefore, treeAfter)) / 1e6;
    out.clientWakeupsPerS = static_cast<double>(c1.switches - c0.switches) / seconds;
    out.referenceCpuMs = static_cast<double>(r1.cpuNs - r0.cpuNs) / 1e6;
    out.referenceWakeupsPerS = static_cast<double>(r1.switches - r0.switches) / seconds;
    out.musicPlaying = audio.Playing(client.Pid());
    return true;
}

void Print(const char* who, double cpuMs, double wakeups, int seconds) {
    std::printf("%-50s cpu %8.1f ms (%5.2f %% of a core)   wakeups %6.1f /s\n", who, cpuMs,
                100.0 * cpuMs / (seconds * 1000.0), wakeups);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    const AudioServer audio;
    if (!audio.Missing().empty()) std::fprintf(stderr, "bench_idle: no music: %s\n", audio.Missing().c_str());

    QProcess reference;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    reference.setProcessEnvironment(env);
    reference.start(Sibling("bench_bare_loop"), {});
    if (!reference.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_idle: cannot start bench_bare_loop\n");
        return 1;
    }
    const auto ref = static_cast<pid_t>(reference.processId());

    const bool withWeb = WebModuleBuilt();
    Window bare, installed;
    if (!Measure({.sound = true, .webModule = false}, ref, audio, seconds, bare)) return 1;
    if (withWeb && !Measure({.sound = true, .webModule = true}, ref, audio, seconds, installed)) return 1;
    reference.kill();
    reference.waitForFinished(3000);

    std::printf("Idle for %d s each: the client seated at a table without traffic, and a bare Qt event loop "
                "with one 50 ms timer (offscreen), measured over the same seconds\n",
                seconds);
    const char* music = audio.Missing().empty() ? "" : " (no music: no audio server)";
    Print("client without the web module (zindle)", bare.clientCpuMs, bare.clientWakeupsPerS, seconds);
    Print("reference (bare loop), same seconds", bare.referenceCpuMs, bare.referenceWakeupsPerS, seconds);
    if (withWeb) {
        Print("client as installed, both panels showing", installed.clientCpuMs, installed.clientWakeupsPerS, seconds);
        Print("reference (bare loop), same seconds", installed.referenceCpuMs, installed.referenceWakeupsPerS, seconds);
    }
    std::printf("music playing: %s%s\n", bare.musicPlaying && (!withWeb || installed.musicPlaying) ? "yes" : "no", music);
    const auto ratio = [](const Window& w) { return w.referenceCpuMs > 0 ? w.clientCpuMs / w.referenceCpuMs : 0; };
    std::printf("CPU ratio client / reference: %.2f without the web module (goal <= 1.5), %.2f as installed with "
                "both panels showing (goal <= 1.5)\n",
                ratio(bare), ratio(installed));
    std::printf("client wakeups per second: %.1f without the web module, %.1f as installed (goal <= 21)\n",
                bare.clientWakeupsPerS, installed.clientWakeupsPerS);
    return 0;
}
