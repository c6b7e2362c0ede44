/*
 * Routes each mouse event on the table to a handler, chosen first by the control's name and then
 * by the event kind: the start button, the turn buttons, the tile buttons and the table picture.
 * Events from any other control, or of any other kind, do nothing.
 */
#include "ui/table_events.h"

#include <string_view>

#include "client/client.h"
#include "game/prediction.h"
#include "ui/start_button.h"

namespace zindle::ui {

using platform::EventKind;

void OnTableEvent(client::Client& c, const platform::ControlEvent& e) {
    const std::string_view name = e.control;
    if (name == "AnNiu") {
        if (e.index == kStartButton && e.kind == EventKind::Click) PressStartButton(c);
        if (e.index == kStartButton && e.kind == EventKind::MouseMove) HoverStartButton(c);
        return;
    }
    if (name == "Operation") {
        if (e.kind == EventKind::Click) game::OperationClick(c, e.index);
        if (e.kind == EventKind::MouseMove) game::OperationMouseMove(c, e.index);
        return;
    }
    if (name == "MJ_Oper") {
        if (e.kind == EventKind::MouseDown) game::MJOperMouseDown(c, e.index);
        if (e.kind == EventKind::MouseMove) game::MJOperMouseMove(c, e.index);
        return;
    }
    if (name == "MJ_Image") {
        if (e.kind == EventKind::Click) game::MJImageClick(c, e.index);
        return;
    }
    // Moving over the table picture or the bottom bar counts as leaving the start button. Only the
    // table picture also passes the move on to the turn controls.
    if (name == "Pic1" || name == "imgDilan") {
        if (e.kind == EventKind::MouseMove) UnhoverStartButton(c);
        if (name == "Pic1" && e.kind == EventKind::MouseMove) game::TurnControlsMouseMove(c);
        return;
    }
}

}  // namespace zindle::ui
