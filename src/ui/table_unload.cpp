#include "ui/table_unload.h"

#include "client/client.h"

namespace zindle::ui {

void UnloadTable(client::Client& c) {
    // The dialogs and tool windows first, then the table window itself. The sound stops
    // and the lobby's messages end with the program: an ended client handles no more events.
    const auto windows = c.Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->SetVisible(false);
    client::EndProgram(c, 0);
}

}  // namespace zindle::ui
