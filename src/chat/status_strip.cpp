/*
 * Fills the two-line strip like a short queue: the older line first, then the newer, and after
 * that each new text moves the newer line up into the older slot.
 */
#include "chat/status_strip.h"

#include "client/client.h"

namespace zindle::chat {

void PushStripLine(client::Client& c, const std::string& s) {
    auto& older = c.tableWindow.strip[0];
    auto& newer = c.tableWindow.strip[1];
    if (!newer.Lines().empty()) {
        const std::string moved = newer.Lines().front();
        older.Clear();
        older.AddLine(moved);
        newer.Clear();
        newer.AddLine(s);
    } else if (!older.Lines().empty()) {
        newer.Clear();
        newer.AddLine(s);
    } else {
        older.Clear();
        older.AddLine(s);
    }
}

}  // namespace zindle::chat
