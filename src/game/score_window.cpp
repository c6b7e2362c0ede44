/*
 * Routes the score board's input to the shared tool-window handler and places the board over the
 * table window.
 */
#include "game/score_window.h"

#include "client/client.h"
#include "windows/score_board.h"
#include "windows/tool_window.h"

namespace zindle::game {

void ToolWindowEvent(platform::Window& w, const platform::Control& background, const platform::Control& close,
                     const platform::ControlEvent& e) {
    // Only a left-button press on the background starts a move; a press on any other control fails
    // both tests and is ignored.
    if (e.source == &background && e.kind == platform::EventKind::MouseDown && e.button == 1) w.BeginUserMove();
    if (e.source == &close && e.kind == platform::EventKind::Click) w.SetVisible(false);
}

void CentreScoreBoard(client::Client& c) {
    auto& w = c.scoreBoard.Win();
    w.CentreOn(c.tableWindow.Win());
    // At scale 1 or more the board drops 450 twips below centre; at smaller scales it stays
    // centred.
    if (c.tableWindow.scaleX >= 1) {
        platform::Geometry g = w.Geom();
        g.top += windows::Twips(450);
        w.SetGeometry(g);
    }
}

void OnScoreEvent(client::Client& c, const platform::ControlEvent& e) {
    ToolWindowEvent(c.scoreBoard.Win(), c.scoreBoard.background, c.scoreBoard.close, e);
}

}  // namespace zindle::game
