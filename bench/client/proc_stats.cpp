#include "proc_stats.h"

#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zindle::bench {

namespace {

std::uint64_t StatusField(const std::filesystem::path& status, const std::string& key) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t value = 0;
        fields >> value;
        return value;
    }
    return 0;
}

}  // namespace

ProcStats ReadProcStats(pid_t pid) {
    namespace fs = std::filesystem;
    ProcStats stats;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        // schedstat: time on the CPU (ns), time waiting to run (ns), timeslices run.
        std::ifstream sched(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (sched >> onCpu) stats.cpuNs += onCpu;
        stats.switches += StatusField(task.path() / "status", "voluntary_ctxt_switches");
        stats.switches += StatusField(task.path() / "status", "nonvoluntary_ctxt_switches");
    }
    if (ec) return stats;
    stats.peakRssKb = StatusField(proc / "status", "VmHWM");
    stats.rssKb = StatusField(proc / "status", "VmRSS");
    stats.ok = true;
    return stats;
}

std::uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace zindle::bench
