// Time from the start of the process to the first painted table, and peak resident memory
// at a seated table, for the client and for a bare Qt window of 150 picture labels with a
// CJK caption, in one run (offscreen). The client is measured twice: without the web
// panels' engine module (the client itself), and as installed, with the module and both
// panels showing pages (there the whole process tree's PSS is told too). Both play the
// start-up music when there is an audio server (PULSE_SERVER, or a PulseAudio daemon of the
// benchmark's own). Prints the medians and their ratios; asserts nothing.
//
// Usage: bench_startup [--runs N]   (default 5)

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio_server.h"
#include "proc_stats.h"
#include "seated_client.h"

using namespace zindle::bench;

namespace {

constexpr int kSettleMs = 2000;  // after the first paint, before the peak memory is read
constexpr int kSettleWithPagesMs = 6000;

struct Run {
    double startupMs = 0;
    double peakMb = 0;
    double treePssMb = 0;
    bool musicPlaying = false;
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

bool RunClient(const SeatOptions& options, const AudioServer& audio, const QString& mark, Run& out) {
    SeatedClient client(options);
    const std::uint64_t start = MonotonicNs();
    client.Launch(mark.toStdString());
    const std::uint64_t painted = WaitPaintMark(mark);
    if (painted == 0) {
        std::fprintf(stderr, "bench_startup: the client painted nothing\n%s\n", client.Stderr().c_str());
        return false;
    }
    client.WaitSeated();
    if (options.webModule && !client.WaitPanelsShown()) {
        std::fprintf(stderr, "bench_startup: the client's panels did not both show\n%s\n", client.Stderr().c_str());
        return false;
    }
    // With the panels, until the client has given back what loading them touched.
    zindle::e2e::WaitFor([] { return false; }, options.webModule ? kSettleWithPagesMs : kSettleMs);
    const auto pid = static_cast<pid_t>(client.Pid());
    const ProcStats stats = ReadProcStats(pid);
    out = {static_cast<double>(painted - start) / 1e6, static_cast<double>(stats.peakRssKb) / 1024.0,
           static_cast<double>(TreePssKb(ReadTree(pid))) / 1024.0, audio.Playing(client.Pid())};
    return stats.ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    const bool withWeb = WebModuleBuilt();
    const AudioServer audio;
    if (!audio.Missing().empty()) std::fprintf(stderr, "bench_startup: no music: %s\n", audio.Missing().c_str());
    QTemporaryDir dir;
    std::vector<double> refStart, refPeak, cliStart, cliPeak, webStart, webPeak, webPss;
    bool music = true;
    for (int i = 0; i < runs; ++i) {
        Run ref, cli, web;
        if (!RunReference(dir.filePath(QString("ref-%1").arg(i)), ref)) {
            std::fprintf(stderr, "bench_startup: the bare window did not paint\n");
            return 1;
        }
        if (!RunClient({.sound = true, .webModule = false}, audio, dir.filePath(QString("client-%1").arg(i)), cli) ||
            (withWeb && !RunClient({.sound = true, .webModule = true}, audio, dir.filePath(QString("web-%1").arg(i)), web))) {
            return 1;
        }
        refStart.push_back(ref.startupMs);
        refPeak.push_back(ref.peakMb);
        cliStart.push_back(cli.startupMs);
        cliPeak.push_back(cli.peakMb);
        webStart.push_back(web.startupMs);
        webPeak.push_back(web.peakMb);
        webPss.push_back(web.treePssMb);
        music = music && cli.musicPlaying && (!withWeb || web.musicPlaying);
    }
    const double rs = Median(refStart), rp = Median(refPeak), cs = Median(cliStart), cp = Median(cliPeak);
    const double ws = Median(webStart), wp = Median(webPeak);
    std::printf("Medians of %d runs each (offscreen); the clients' music playing: %s\n", runs,
                music ? "yes" : "no (no audio server, or it did not start)");
    std::printf("%-48s first paint %7.1f ms   peak RSS %6.1f MB\n", "client seated, without the web module (zindle)", cs,
                cp);
    if (withWeb) {
        std::printf("%-48s first paint %7.1f ms   peak RSS %6.1f MB   whole tree PSS %6.1f MB\n",
                    "client as installed, both panels showing", ws, wp, Median(webPss));
    }
    std::printf("%-48s first paint %7.1f ms   peak RSS %6.1f MB\n", "reference (bare window, 150 picture labels)", rs,
                rp);
    std::printf("start-up ratio client / reference: %.2f without the web module, %.2f as installed (goal <= 1.5)\n",
                rs > 0 ? cs / rs : 0, rs > 0 ? ws / rs : 0);
    std::printf("memory ratio client / reference: %.2f without the web module (goal <= 1.2), %.2f as installed "
                "(the client's own process)\n",
                rp > 0 ? cp / rp : 0, rp > 0 ? wp / rp : 0);
    return 0;
}
