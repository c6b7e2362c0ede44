/*
 * Seconds become whole milliseconds by truncation, so 0.4 gives 400. After each event-processing
 * wait, ThrowIfEnded unwinds the handler if the program ended during the wait.
 */
#include "messages/wait_helpers.h"

#include "client/client.h"

namespace zindle::messages {

void WaitSeconds(client::Client& c, double seconds) {
    c.plat.waits.ProcessEventsFor(static_cast<int>(seconds * 1000));
    client::ThrowIfEnded(c);
}

void WaitMilliseconds(client::Client& c, int ms) {
    c.plat.waits.ProcessEventsFor(ms);
    client::ThrowIfEnded(c);
}

void SleepSeconds(client::Client& c, double seconds) { c.plat.waits.Block(static_cast<int>(seconds * 1000)); }

}  // namespace zindle::messages
