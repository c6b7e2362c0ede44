#include "ui/table_unload.h"

#include "client/client.h"
#include "media/sound_effects.h"

namespace zindle::ui {

void UnloadTable(client::Client& c) {
    media::UnloadSound(c);
    // The dialogs and tool windows first, then the table window itself. The lobby's
    // messages stop with the program: an ended client handles no more events.
    const auto windows = c.Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->SetVisible(false);
    client::EndProgram(c, 0);
}

}  // namespace zindle::ui
