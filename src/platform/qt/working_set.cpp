#include "platform/qt/working_set.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zindle::platform::qt {

namespace {

// One mapping of /proc/self/smaps: its header line and the counters that matter here.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string path;
    bool readOnlyPrivateFile = false;
    long long rssKb = 0;
    long long anonymousKb = -1;  // unknown until its line is read
    long long swapKb = -1;       // a page of its own written out to swap
    bool locked = false;
};

// "start-end perms offset dev inode [path]"
bool ReadHeader(const char* line, Mapping& m) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%llx-%llx %4s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3) return false;
    m = Mapping{};
    m.start = static_cast<std::uintptr_t>(start);
    m.end = static_cast<std::uintptr_t>(end);
    const bool file = pathAt > 0 && line[pathAt] == '/';
    m.readOnlyPrivateFile = file && perms[0] == 'r' && perms[1] != 'w' && perms[3] == 'p';
    if (file) {
        m.path = line + pathAt;
        while (!m.path.empty() && (m.path.back() == '\n' || m.path.back() == ' ')) m.path.pop_back();
    }
    return true;
}

long long FieldKb(const char* line, const char* name) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(line, name, n) != 0) return -1;
    return std::strtoll(line + n, nullptr, 10);
}

// Only pages that are the file's own, and all of them: a mapping whose every page can be
// read again from its file.
std::size_t Release(const Mapping& m) {
    if (!m.readOnlyPrivateFile || m.anonymousKb != 0 || m.swapKb != 0 || m.locked || m.rssKb <= 0) return 0;
    if (::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) != 0) return 0;
    return static_cast<std::size_t>(m.rssKb);
}

}  // namespace

std::size_t ReleaseIdlePages(const std::function<bool(const std::string& path)>& only) {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (smaps == nullptr) return 0;
    std::size_t released = 0;
    Mapping current;
    bool have = false;
    char line[4096];
    while (std::fgets(line, sizeof line, smaps) != nullptr) {
        Mapping next;
        // Header lines start with the address; counter lines with a capitalised name.
        if (line[0] != '\0' && std::strchr("0123456789abcdef", line[0]) != nullptr && ReadHeader(line, next)) {
            if (have && (!only || only(current.path))) released += Release(current);
            current = next;
            have = true;
            continue;
        }
        if (const long long rss = FieldKb(line, "Rss:"); rss >= 0) current.rssKb = rss;
        if (const long long anon = FieldKb(line, "Anonymous:"); anon >= 0) current.anonymousKb = anon;
        if (const long long swap = FieldKb(line, "Swap:"); swap >= 0) current.swapKb = swap;
        if (const long long locked = FieldKb(line, "Locked:"); locked > 0) current.locked = true;
        if (std::strncmp(line, "VmFlags:", 8) == 0 && std::strstr(line, " lo") != nullptr) current.locked = true;
    }
    if (have && (!only || only(current.path))) released += Release(current);
    std::fclose(smaps);
    return released;
}

std::set<std::string> MappedFiles() {
    std::set<std::string> files;
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        Mapping m;
        if (ReadHeader(line, m) && !m.path.empty()) files.insert(m.path);
    }
    std::fclose(maps);
    return files;
}

}  // namespace zindle::platform::qt
