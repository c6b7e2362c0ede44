#pragma once
// The process's own share of memory that it can give back without losing anything.

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace zindle::platform::qt {

// Gives back the pages of read-only file mappings (program code, read-only data, fonts)
// that this process has touched: they stay in the system's page cache, and a page needed
// again comes back on its next touch without reading the disk. Mappings that hold a page of
// their own (relocated data, a copy made by a write) are left alone, and so is everything
// writable or shared. Also returns the allocator's free memory to the system. `only`, when
// given, chooses the mappings by their file's path. Returns how many kB of mapped file
// pages were let go (0 where the system does not say).
std::size_t ReleaseIdlePages(const std::function<bool(const std::string& path)>& only = {});

// The files mapped into this process now.
std::set<std::string> MappedFiles();

}  // namespace zindle::platform::qt
