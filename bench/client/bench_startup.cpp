// Time from the start of the process to the first painted table, and peak resident memory
// at a seated table, for the client and for a bare Qt window of 150 picture labels with a
// CJK caption, in one run (offscreen). Prints the medians and their ratios; asserts nothing.
//
// Usage: bench_startup [--runs N]   (default 5)

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "proc_stats.h"
#include "seated_client.h"

using namespace zindle::bench;

namespace {

constexpr int kSettleMs = 2000;  // after the first paint, before the peak memory is read

struct Run {
    double startupMs = 0;
    double peakMb = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool RunReference(const QString& mark, Run& out) {
    QProcess window;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZINDLE_PAINT_MARK", mark);
    window.setProcessEnvironment(env);
    const std::uint64_t start = MonotonicNs();
    window.start(Sibling("bench_bare_window"), {});
    const std::uint64_t painted = WaitPaintMark(mark);
    if (painted == 0) return false;
    zindle::e2e::WaitFor([] { return false; }, kSettleMs);
    const ProcStats stats = ReadProcStats(static_cast<pid_t>(window.processId()));
    window.kill();
    window.waitForFinished(3000);
    out = {static_cast<double>(painted - start) / 1e6, static_cast<double>(stats.peakRssKb) / 1024.0};
    return stats.ok;
}

bool RunClient(const QString& mark, Run& out) {
    SeatedClient client;
    const std::uint64_t start = MonotonicNs();
    client.Launch(mark.toStdString());
    const std::uint64_t painted = WaitPaintMark(mark);
    if (painted == 0) {
        std::fprintf(stderr, "bench_startup: the client painted nothing\n%s\n", client.Stderr().c_str());
        return false;
    }
    client.WaitSeated();
    zindle::e2e::WaitFor([] { return false; }, kSettleMs);
    const ProcStats stats = ReadProcStats(static_cast<pid_t>(client.Pid()));
    out = {static_cast<double>(painted - start) / 1e6, static_cast<double>(stats.peakRssKb) / 1024.0};
    return stats.ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    std::vector<double> refStart, refPeak, cliStart, cliPeak;
    for (int i = 0; i < runs; ++i) {
        Run ref, cli;
        if (!RunReference(dir.filePath(QString("ref-%1").arg(i)), ref)) {
            std::fprintf(stderr, "bench_startup: the bare window did not paint\n");
            return 1;
        }
        if (!RunClient(dir.filePath(QString("client-%1").arg(i)), cli)) return 1;
        refStart.push_back(ref.startupMs);
        refPeak.push_back(ref.peakMb);
        cliStart.push_back(cli.startupMs);
        cliPeak.push_back(cli.peakMb);
    }
    const double rs = Median(refStart), rp = Median(refPeak), cs = Median(cliStart), cp = Median(cliPeak);
    std::printf("Medians of %d runs each (offscreen)\n", runs);
    std::printf("%-44s first paint %7.1f ms   peak RSS %6.1f MB\n", "client seated at a table (zindle)", cs, cp);
    std::printf("%-44s first paint %7.1f ms   peak RSS %6.1f MB\n", "reference (bare window, 150 picture labels)", rs,
                rp);
    std::printf("start-up ratio client / reference: %.2f (goal <= 1.5)\n", rs > 0 ? cs / rs : 0);
    std::printf("memory ratio client / reference: %.2f (goal <= 1.2)\n", rp > 0 ? cp / rp : 0);
    return 0;
}
