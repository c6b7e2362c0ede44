#pragma once
// What the kernel counts of a running process: CPU time of all its threads, how often its
// threads were switched out (each one a wakeup later), and its resident memory.

#include <sys/types.h>

#include <cstdint>

namespace zindle::bench {

struct ProcStats {
    std::uint64_t cpuNs = 0;          // time on a CPU, every thread
    std::uint64_t switches = 0;       // voluntary + involuntary context switches, every thread
    std::uint64_t peakRssKb = 0;      // VmHWM
    std::uint64_t rssKb = 0;          // VmRSS
    bool ok = false;
};

ProcStats ReadProcStats(pid_t pid);

// CLOCK_MONOTONIC in nanoseconds, as the paint marks write it.
std::uint64_t MonotonicNs();

}  // namespace zindle::bench
