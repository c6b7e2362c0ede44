/*
 * Fills the leave notice with a text and shows it on top, centred on the table.
 */
#include "ui/leave_notice.h"

#include "client/client.h"

namespace zindle::ui {

void ShowLeaveNotice(client::Client& c, const std::string& text) {
    auto& w = c.leaveNotice.Win();
    c.leaveNotice.text.SetCaption(text);
    w.SetTopMost(true);
    w.CentreOn(c.tableWindow.Win());
    w.SetVisible(true);
}

}  // namespace zindle::ui
