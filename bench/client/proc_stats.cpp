/*
 * Reads per-process figures from Linux /proc. ReadProcStats sums CPU time and context switches
 * over every thread under task/, then reads peak and current resident size. ReadTree scans every
 * /proc entry into a parent map, collects the root's descendants breadth-first, and records for
 * each its stats, PSS from smaps_rollup and a process kind. TreePssKb and TreeCpuNs reduce such
 * snapshots.
 */
#include "proc_stats.h"

#include <dirent.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zindle::bench {

namespace {

// Returns the first number after `key:` on the line starting with it, e.g. `VmHWM:   123456 kB`
// gives 123456; a missing file or key gives 0, indistinguishable from a real zero.
std::uint64_t StatusField(const std::filesystem::path& status, const std::string& key) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 is a prefix test.
        if (line.rfind(key + ":", 0) != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t value = 0;
        fields >> value;
        return value;
    }
    return 0;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command name in stat is parenthesised and may contain spaces or ')', so parsing starts after
// the last ')'; state and then parent pid follow. Unreadable stat gives -1.
pid_t ParentOf(pid_t pid) {
    const std::string stat = ReadAll(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // close + 2 skips the ") " before the state field.
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long parent = -1;
    fields >> state >> parent;
    return static_cast<pid_t>(parent);
}

// The engine's processes name their type on their command line; a zygote's children keep
// the zygote's, and tell themselves apart as the only ones with threads.
std::string KindOf(pid_t pid, bool root, int threads) {
    // The root is always "main", without reading its command line.
    if (root) return "main";
    std::string cmdline = ReadAll(std::filesystem::path("/proc") / std::to_string(pid) / "cmdline");
    // Arguments in cmdline are NUL-separated; turning NULs into spaces lets find and the space
    // delimiter work.
    for (char& c : cmdline) c = c == '\0' ? ' ' : c;
    const auto at = cmdline.find("--type=");
    if (at == std::string::npos) return "other";
    // Takes text up to the next space, or to the end when none follows: "--type=renderer --x"
    // gives "renderer".
    std::string kind = cmdline.substr(at + 7, cmdline.find(' ', at) - at - 7);
    if (kind == "zygote" && threads > 1) kind = "renderer";
    return kind;
}

}  // namespace

std::vector<TreeProcess> ReadTree(pid_t root) {
    namespace fs = std::filesystem;
    std::map<pid_t, pid_t> parent;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            // Non-numeric entries such as "self" convert to 0 and are skipped.
            const auto pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid > 0) parent[pid] = ParentOf(pid);
        }
        closedir(proc);
    }
    std::vector<pid_t> pids{root};
    // pids grows while it is walked, so every appended child is later scanned for its own children
    // and the whole subtree is collected.
    for (std::size_t i = 0; i < pids.size(); ++i) {
        for (const auto& [pid, ppid] : parent) {
            if (ppid == pids[i]) pids.push_back(pid);
        }
    }
    std::vector<TreeProcess> tree;
    for (const pid_t pid : pids) {
        const ProcStats stats = ReadProcStats(pid);
        // Processes that ended since the scan are dropped.
        if (!stats.ok) continue;
        TreeProcess p;
        p.pid = pid;
        p.cpuNs = stats.cpuNs;
        p.rssKb = stats.rssKb;
        std::istringstream rollup(ReadAll(fs::path("/proc") / std::to_string(pid) / "smaps_rollup"));
        std::string key;
        std::uint64_t value = 0;
        // Scans every token; pssKb stays 0 when smaps_rollup cannot be read.
        while (rollup >> key) {
            if (key == "Pss:" && rollup >> value) p.pssKb = value;
        }
        int threads = 0;
        std::error_code ec;
        // Counts entries in task/; on an error the count stays 0.
        for ([[maybe_unused]] const auto& t : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
            ++threads;
        }
        p.kind = KindOf(pid, pid == root, threads);
        tree.push_back(p);
    }
    return tree;
}

std::uint64_t TreePssKb(const std::vector<TreeProcess>& tree) {
    std::uint64_t total = 0;
    for (const auto& p : tree) total += p.pssKb;
    return total;
}

std::uint64_t TreeCpuNs(const std::vector<TreeProcess>& before, const std::vector<TreeProcess>& after) {
    std::uint64_t total = 0;
    for (const auto& a : after) {
        for (const auto& b : before) {
            // Only pids present in both snapshots count, and a CPU count that went down adds
            // nothing.
            if (a.pid == b.pid && a.cpuNs >= b.cpuNs) total += a.cpuNs - b.cpuNs;
        }
    }
    return total;
}

ProcStats ReadProcStats(pid_t pid) {
    namespace fs = std::filesystem;
    ProcStats stats;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    // A missing task directory, e.g. after the process exited, sets ec and leaves ok false.
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        // schedstat: time on the CPU (ns), time waiting to run (ns), timeslices run.
        std::ifstream sched(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        // The first schedstat field is the thread's time on a CPU in nanoseconds.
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
    // E.g. 3 s and 250 ns give 3000000250.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace zindle::bench
