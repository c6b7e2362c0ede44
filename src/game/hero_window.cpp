/*
 * Runs the hall-of-fame window: showing it centred on the table, emptying it together with the
 * score board, and handling its list events. A click in the hands list or any of the three grade
 * lists puts the other lists on the same row and scroll position. A double-click loads that hand's
 * results, numbered from one, and raises the score board.
 */
#include "game/hero_window.h"

#include "client/client.h"
#include "game/results_file.h"
#include "game/score_window.h"
#include "windows/hall_of_fame.h"
#include "windows/score_board.h"

namespace zindle::game {

using platform::EventKind;

void ShowHallOfFame(client::Client& c) {
    auto& w = c.hallOfFame.Win();
    for (int s = 0; s < 3; ++s) {
        auto& grade = c.hallOfFame.grades[s];
        // Scrolls each grade list so its last line is at the top; an empty list is skipped, since
        // its size minus one would be -1.
        if (!grade.Lines().empty()) grade.SetTopIndex(static_cast<int>(grade.Lines().size()) - 1);
    }
    w.SetState(platform::WindowState::Normal);
    w.CentreOn(c.tableWindow.Win());
    w.SetVisible(true);
}

void ClearScoreWindows(client::Client& c) {
    c.hallOfFame.hands.Clear();
    for (int s = 0; s < 3; ++s) {
        c.hallOfFame.grades[s].Clear();
        c.hallOfFame.totals[s].SetCaption("");
        for (auto* names : {&c.hallOfFame.names, &c.scoreBoard.names}) (*names)[s].SetCaption("");
        for (auto* portraits : {&c.hallOfFame.portraits, &c.scoreBoard.portraits}) (*portraits)[s].SetPicture(0);
    }
    for (int i : windows::kAllScoreLists) c.scoreBoard.List(i).Clear();
    c.hallOfFame.Win().SetVisible(false);
    c.scoreBoard.Win().SetVisible(false);
}

namespace {

// The row a click chose in one list, selected and scrolled alike in all four.
void FollowRow(client::Client& c, const platform::Control& chosen) {
    auto follow = [&](platform::Control& list) {
        // The clicked list is left alone; each of the others copies its selected row and top
        // index.
        if (&list == &chosen) return;
        list.SetListIndex(chosen.ListIndex());
        list.SetTopIndex(chosen.TopIndex());
    };
    follow(c.hallOfFame.hands);
    for (int s = 0; s < 3; ++s) follow(c.hallOfFame.grades[s]);
}

}  // namespace

void OnHeroEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& fame = c.hallOfFame;
    // The tool-window handling runs for every event before the filter below, so the close and
    // background controls still get theirs.
    ToolWindowEvent(fame.Win(), fame.background, fame.close, e);
    if (e.source != &fame.hands && !fame.grades.Contains(e.source)) return;
    const auto& list = *e.source;
    if (e.kind == EventKind::Click || e.kind == EventKind::MouseDown) FollowRow(c, list);
    // A negative index means no row is selected and nothing loads; row 0 loads results 1.
    if (e.kind == EventKind::DblClick && list.ListIndex() >= 0) {
        game::LoadResults(c, list.ListIndex() + 1);
        auto& board = c.scoreBoard.Win();
        board.SetVisible(true);
        board.RaiseWindow();
    }
}

}  // namespace zindle::game
