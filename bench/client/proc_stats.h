#pragma once
// What the kernel counts of a running process: CPU time of all its threads, how often its
// threads were switched out (each one a wakeup later), and its resident memory.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zindle::bench {

struct ProcStats {
    std::uint64_t cpuNs = 0;          // time on a CPU, every thread
    std::uint64_t switches = 0;       // voluntary + involuntary context switches, every thread
    std::uint64_t peakRssKb = 0;      // VmHWM
    std::uint64_t rssKb = 0;          // VmRSS
    bool ok = false;
};

ProcStats ReadProcStats(pid_t pid);

// One process of a program's tree (the program and every process below it: the web
// engine's renderer and helpers), as the kernel counts it now.
struct TreeProcess {
    pid_t pid = 0;
    std::string kind;             // "main", or the engine's process type (renderer, zygote, ...)
    std::uint64_t pssKb = 0;      // proportional set size: shared pages count once over all
    std::uint64_t rssKb = 0;
    std::uint64_t cpuNs = 0;      // every thread
};

std::vector<TreeProcess> ReadTree(pid_t root);
std::uint64_t TreePssKb(const std::vector<TreeProcess>& tree);
// CPU time the tree used from `before` to `after` (processes in both).
std::uint64_t TreeCpuNs(const std::vector<TreeProcess>& before, const std::vector<TreeProcess>& after);

// CLOCK_MONOTONIC in nanoseconds, as the paint marks write it.
std::uint64_t MonotonicNs();

}  // namespace zindle::bench
