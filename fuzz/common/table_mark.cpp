#include "common/table_mark.h"

#include "client/client.h"
#include "client/state_dump.h"

namespace zindle::fuzz {

namespace {
// The dump from its table on: the records before it change with every packet.
std::string FromTable(const std::string& dump) { return dump.substr(dump.find("\"table\"")); }
}  // namespace

TableMark MarkOf(const client::Client& c) {
    TableMark m{FromTable(client::StateDumpJson(c, client::DumpPart::WithoutWindows)), {}};
    for (const platform::Window* w : c.Windows()) m.windows.push_back(w->Revision());
    return m;
}

std::string TableAndWindows(const client::Client& c) { return FromTable(client::StateDumpJson(c)); }

}  // namespace zindle::fuzz
