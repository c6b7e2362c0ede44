#pragma once
// The two-line strip under the table (Sysmsg(0) the older line, Sysmsg(1) the newer).

#include <string>

namespace zindle::client { class Client; }

namespace zindle::chat {

// The strip shows the first this many characters of a player's chat line.
inline constexpr std::size_t kStripChars = 45;

// Shows the text as the newest line of the strip; the newer line moves up.
void PushStripLine(client::Client& c, const std::string& s);

}  // namespace zindle::chat
