#pragma once
// SIGTERM, SIGINT and SIGHUP end the lobby through its event loop, like `quit` or closing
// the window, so that the client it launched is ended too and the channel is closed.

#include <functional>

namespace zindle::lobby {

// `onSignal` runs on the event loop with the signal's number. Call once, after the
// application object exists. False when the handlers cannot be installed.
bool RouteTerminationSignals(std::function<void(int)> onSignal);

}  // namespace zindle::lobby
