#pragma once
// What a packet the client must ignore may not change: the table as the state dump shows
// it (without the network and launch records, which count every packet) and every window.
// Windows are compared by their revisions, which every change of a window or of one of
// its controls bumps: an ignored packet touches none of them, and the revisions cost
// nothing to take where the windows' text is most of a dump.

#include <cstdint>
#include <string>
#include <vector>

namespace zindle::client { class Client; }

namespace zindle::fuzz {

struct TableMark {
    std::string table;
    std::vector<std::uint64_t> windows;
    bool operator==(const TableMark&) const = default;
};

TableMark MarkOf(const client::Client& c);

// The table and the windows as text, for reading what a failing input did.
std::string TableAndWindows(const client::Client& c);

}  // namespace zindle::fuzz
