#include "game/hero_window.h"

#include "client/client.h"
#include "game/results_file.h"
#include "game/score_window.h"
#include "windows/hall_of_fame.h"
#include "windows/score_board.h"

namespace zindle::game {

using platform::EventKind;

void ShowHallOfFame(client::Client& c) {
    auto& w = c.Hero.Win();
    for (int s = 0; s < 3; ++s) {
        auto& grade = c.Hero.grades[s];
        if (!grade.Lines().empty()) grade.SetTopIndex(static_cast<int>(grade.Lines().size()) - 1);
    }
    w.SetState(platform::WindowState::Normal);
    w.CentreOn(c.mainForm.Win());
    w.SetVisible(true);
}

void ClearScoreWindows(client::Client& c) {
    c.Hero.hands.Clear();
    for (int s = 0; s < 3; ++s) {
        c.Hero.grades[s].Clear();
        c.Hero.totals[s].SetCaption("");
        for (auto* names : {&c.Hero.names, &c.Score.names}) (*names)[s].SetCaption("");
        for (auto* portraits : {&c.Hero.portraits, &c.Score.portraits}) (*portraits)[s].SetPicture(0);
    }
    for (int i : windows::kAllScoreLists) c.Score.List(i).Clear();
    c.Hero.Win().SetVisible(false);
    c.Score.Win().SetVisible(false);
}

namespace {

// The row a click chose in one list, selected and scrolled alike in all four.
void FollowRow(client::Client& c, const platform::Control& chosen) {
    auto follow = [&](platform::Control& list) {
        if (&list == &chosen) return;
        list.SetListIndex(chosen.ListIndex());
        list.SetTopIndex(chosen.TopIndex());
    };
    follow(c.Hero.hands);
    for (int s = 0; s < 3; ++s) follow(c.Hero.grades[s]);
}

}  // namespace

void OnHeroEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& fame = c.Hero;
    ToolWindowEvent(fame.Win(), fame.background, fame.close, e);
    if (e.source != &fame.hands && !fame.grades.Contains(e.source)) return;
    const auto& list = *e.source;
    if (e.kind == EventKind::Click || e.kind == EventKind::MouseDown) FollowRow(c, list);
    if (e.kind == EventKind::DblClick && list.ListIndex() >= 0) {
        game::LoadResults(c, list.ListIndex() + 1);
        auto& board = c.Score.Win();
        board.SetVisible(true);
        board.RaiseWindow();
    }
}

}  // namespace zindle::game
