// The web panels' cost on the real client, against a bare Qt program that shows the same
// pages with the engine's defaults, measured in one run: memory (PSS of the whole process
// tree, so the engine's renderer and helpers count, and pages they share count once) and
// idle processor use, with both panels showing.
//
// The client runs as installed: a copy of its folder with the engine module, the shared
// sound folder (the start-up music plays when there is an audio server) and a zindle.ini
// naming this benchmark's page server; seated by a game server whose login reply names the
// welcome page. The reference, bench_bare_web_views, is a window of the table's size with
// two QWebEngineViews where the panels stand, showing the same two pages. Idle processor
// use is also held against a bare Qt loop with one 50 ms timer (bench_bare_loop), measured
// over the same seconds. Samples of the two alternate, each a fresh process.
//
// Usage: bench_web [--rounds N] [--idle-seconds S] [--threads]   (defaults 3 and 20;
// --threads also tells which threads of the client's own process used the idle time)

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../client/audio_server.h"
#include "../client/proc_stats.h"
#include "../client/seated_client.h"
#include "server/http_responder.h"
#include "server/logger.h"
#include "server/panel_pages.h"

using namespace zindle::bench;

namespace {

// After both pages are there, the client gives back what loading them touched (3 s); the
// memory is read after this.
constexpr int kSettleMs = 6000;
constexpr int kPagesTimeoutMs = 90000;
constexpr int kAttempts = 5;
constexpr int kRetryPauseMs = 10000;

struct Sample {
    int outsiders = 0;       // other processes mapping the engine's library meanwhile
    double pssMb = 0;
    int processes = 0;
    std::map<std::string, double> pssByKindMb;
    std::map<std::string, int> countByKind;
    std::map<std::string, double> cpuByKindMs;
    double cpuMs = 0;        // the program's tree over the idle seconds
    double loopCpuMs = 0;    // the bare 50 ms loop over the same seconds
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool g_threads = false;

// Processes outside `tree` that map the web engine's library: the pages they share with the
// tree lower its PSS, so a sample taken beside them reads low.
int Outsiders(const std::vector<TreeProcess>& tree) {
    namespace fs = std::filesystem;
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        const auto pid = static_cast<pid_t>(std::atoi(name.c_str()));
        if (pid <= 0 || std::any_of(tree.begin(), tree.end(), [pid](const TreeProcess& p) { return p.pid == pid; })) {
            continue;
        }
        std::ifstream maps(entry.path() / "maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.find("libQt6WebEngineCore") != std::string::npos) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// CPU ns and context switches of each thread of `pid`, by thread id, with its name.
struct ThreadTime {
    std::string name;
    std::uint64_t cpuNs = 0;
    std::uint64_t switches = 0;
};
std::map<std::string, ThreadTime> Threads(pid_t pid) {
    namespace fs = std::filesystem;
    std::map<std::string, ThreadTime> out;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        ThreadTime t;
        std::ifstream(task.path() / "comm") >> t.name;
        std::ifstream(task.path() / "schedstat") >> t.cpuNs;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.find("ctxt_switches:") != std::string::npos) t.switches += std::stoull(line.substr(line.find(':') + 1));
        }
        out[task.path().filename().string()] = t;
    }
    return out;
}

void PrintThreads(const std::map<std::string, ThreadTime>& before, const std::map<std::string, ThreadTime>& after,
                  int seconds) {
    for (const auto& [id, a] : after) {
        const auto b = before.find(id);
        if (b == before.end() || a.cpuNs <= b->second.cpuNs) continue;
        std::printf("    thread %-16s %7.1f ms  %6.1f wakeups/s\n", a.name.c_str(),
                    static_cast<double>(a.cpuNs - b->second.cpuNs) / 1e6,
                    static_cast<double>(a.switches - b->second.switches) / seconds);
    }
}

// Memory once settled, then processor use over the idle seconds, beside the bare loop's.
Sample Measure(pid_t root, pid_t loop, int idleSeconds) {
    zindle::e2e::WaitFor([] { return false; }, kSettleMs);
    Sample s;
    const std::vector<TreeProcess> before = ReadTree(root);
    s.pssMb = static_cast<double>(TreePssKb(before)) / 1024.0;
    s.outsiders = Outsiders(before);
    s.processes = static_cast<int>(before.size());
    for (const auto& p : before) {
        s.pssByKindMb[p.kind] += static_cast<double>(p.pssKb) / 1024.0;
        ++s.countByKind[p.kind];
    }
    const ProcStats loopBefore = ReadProcStats(loop);
    const auto threadsBefore = Threads(root);
    zindle::e2e::WaitFor([] { return false; }, idleSeconds * 1000);
    const std::vector<TreeProcess> after = ReadTree(root);
    if (g_threads) PrintThreads(threadsBefore, Threads(root), idleSeconds);
    const ProcStats loopAfter = ReadProcStats(loop);
    s.cpuMs = static_cast<double>(TreeCpuNs(before, after)) / 1e6;
    for (const auto& a : after) {
        for (const auto& b : before) {
            if (a.pid == b.pid && a.cpuNs >= b.cpuNs) s.cpuByKindMs[a.kind] += static_cast<double>(a.cpuNs - b.cpuNs) / 1e6;
        }
    }
    s.loopCpuMs = static_cast<double>(loopAfter.cpuNs - loopBefore.cpuNs) / 1e6;
    return s;
}

bool SampleClient(pid_t loop, int idleSeconds, Sample& out) {
    SeatedClient client({.sound = true, .webModule = true});
    client.Launch();
    if (!client.WaitSeated() || !client.WaitPanelsShown(kPagesTimeoutMs)) {
        std::fprintf(stderr, "bench_web: the client's panels did not both show\n%s\n", client.Stderr().c_str());
        return false;
    }
    out = Measure(static_cast<pid_t>(client.Pid()), loop, idleSeconds);
    return client.Running();
}

bool SampleBare(const std::string& site, pid_t loop, int idleSeconds, Sample& out) {
    QProcess views;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    views.setProcessEnvironment(env);
    views.start(Sibling("bench_bare_web_views"), {QString::fromStdString(site + zindle::server::kNoticePath),
                                                  QString::fromStdString(site + zindle::server::kBannerPath)});
    QByteArray said;
    const bool shown = zindle::e2e::WaitFor(
        [&] {
            said += views.readAllStandardOutput();
            return said.contains("shown") || views.state() == QProcess::NotRunning;
        },
        kPagesTimeoutMs);
    if (!shown || !said.contains("shown")) {
        std::fprintf(stderr, "bench_web: the bare views did not show both pages\n%s\n",
                     views.readAllStandardError().constData());
        views.kill();
        views.waitForFinished(3000);
        return false;
    }
    out = Measure(static_cast<pid_t>(views.processId()), loop, idleSeconds);
    const bool running = views.state() == QProcess::Running;
    views.kill();
    views.waitForFinished(3000);
    return running;
}

void PrintKinds(const char* who, const std::vector<Sample>& samples, double msPerPercent) {
    std::map<std::string, std::vector<double>> mb;
    std::map<std::string, std::vector<double>> cpu;
    std::map<std::string, int> count;
    for (const auto& s : samples) {
        for (const auto& [kind, v] : s.pssByKindMb) mb[kind].push_back(v);
        for (const auto& [kind, v] : s.cpuByKindMs) cpu[kind].push_back(v);
        for (const auto& [kind, n] : s.countByKind) count[kind] = std::max(count[kind], n);
    }
    std::printf("  %-16s", who);
    for (const auto& [kind, v] : mb) {
        std::printf("  %s x%d %.1f MiB %.2f %%", kind.c_str(), count[kind], Median(v), Median(cpu[kind]) / msPerPercent);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 3;
    int idleSeconds = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--idle-seconds") == 0) idleSeconds = std::max(1, std::atoi(argv[i + 1]));
    }
    for (int i = 1; i < argc; ++i) g_threads = g_threads || std::strcmp(argv[i], "--threads") == 0;

    const AudioServer audio;
    if (!audio.Missing().empty()) std::fprintf(stderr, "bench_web: no music: %s\n", audio.Missing().c_str());

    // The operator's pages for the bare views (the client's seat serves its own).
    std::ostringstream logText;
    zindle::server::Logger log(zindle::server::LogLevel::Error, &logText);
    zindle::server::HttpResponder http(log, [] { return std::string(); });
    std::string error;
    if (!http.Listen(0, &error)) {
        std::fprintf(stderr, "bench_web: no page server: %s\n", error.c_str());
        return 1;
    }
    const std::string site = "http://127.0.0.1:" + std::to_string(http.Port());

    QProcess loop;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    loop.setProcessEnvironment(env);
    loop.start(QStringLiteral(ZINDLE_BARE_LOOP), {});
    if (!loop.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_web: cannot start bench_bare_loop\n");
        return 1;
    }
    const auto loopPid = static_cast<pid_t>(loop.processId());

    std::vector<Sample> client, bare;
    // A sample taken while other programs on the machine use the engine reads low: it is
    // taken again, a few times, after a pause.
    int shared = 0;
    const auto take = [&](const std::function<bool(Sample&)>& run, std::vector<Sample>& into) {
        Sample s;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!run(s)) return false;
            if (s.outsiders == 0) break;
            zindle::e2e::WaitFor([] { return false; }, kRetryPauseMs);
        }
        if (s.outsiders > 0) ++shared;
        into.push_back(s);
        return true;
    };
    for (int r = 0; r < rounds; ++r) {
        if (!take([&](Sample& s) { return SampleClient(loopPid, idleSeconds, s); }, client) ||
            !take([&](Sample& s) { return SampleBare(site, loopPid, idleSeconds, s); }, bare)) {
            return 1;
        }
    }
    loop.kill();
    loop.waitForFinished(3000);

    const auto median = [](const std::vector<Sample>& v, double Sample::*field) {
        std::vector<double> values;
        for (const auto& s : v) values.push_back(s.*field);
        return Median(values);
    };
    const double cPss = median(client, &Sample::pssMb), bPss = median(bare, &Sample::pssMb);
    const double cCpu = median(client, &Sample::cpuMs), bCpu = median(bare, &Sample::cpuMs);
    const double loopCpu = median(client, &Sample::loopCpuMs);
    const double core = idleSeconds * 1000.0 / 100.0;  // ms of CPU in 1 % of a core over the idle seconds
    std::printf("Web panels, both showing the same two pages; %d rounds, medians; offscreen; %s%s\n", rounds,
                ::geteuid() == 0 ? "as root (the engine runs without its sandbox)" : "as a user (the engine's sandbox on)",
                audio.Missing().empty() ? "; the client's music playing" : "");
    std::printf("%-44s PSS %6.1f MiB (%d processes)   idle CPU %5.2f %% of a core\n",
                "client seated, as installed (zindle)", cPss, client.front().processes, cCpu / core);
    std::printf("%-44s PSS %6.1f MiB (%d processes)   idle CPU %5.2f %% of a core\n",
                "reference (bare window, two QWebEngineViews)", bPss, bare.front().processes, bCpu / core);
    std::printf("%-44s                                 idle CPU %5.2f %% of a core\n", "reference (bare 50 ms loop)",
                loopCpu / core);
    std::printf("by process (PSS, idle CPU in %% of a core):\n");
    PrintKinds("client", client, core);
    PrintKinds("bare two views", bare, core);
    std::printf("memory ratio client / bare two views: %.2f (goal <= 0.8; client %.1f MiB, goal <= 140)\n", cPss / bPss,
                cPss);
    std::printf("idle CPU ratio client / bare 50 ms loop: %.2f (goal <= 1.5)\n", loopCpu > 0 ? cCpu / loopCpu : 0);
    std::printf("idle CPU ratio client / bare two views: %.2f\n", bCpu > 0 ? cCpu / bCpu : 0);
    if (shared > 0) {
        std::printf("warning: %d samples were taken while other programs used the web engine (their PSS reads low)\n",
                    shared);
    }
    return 0;
}
