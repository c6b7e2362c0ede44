#pragma once

namespace zindle::client { class Client; }

namespace zindle::game {

// The pass the client makes by itself when the turn's time runs out: a call packet with
// kind 8 and no tiles, and the turn controls hidden.
void AutoPass(client::Client& c);

}  // namespace zindle::game
