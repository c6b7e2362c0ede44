#include "game/hero_window.h"

#include "client/client.h"
#include "game/results_file.h"
#include "media/background_ids.h"
#include "game/score_window.h"

namespace zindle::game {

using platform::ControlKind;
using platform::EventKind;

HeroWindow::HeroWindow() {
    const double width = Twips(7905);
    window_.SetCaption("英雄榜");
    SetUpToolWindow(window_, width, Twips(5760), media::kHallOfFame);

    auto& hands = window_.Add("Num", ControlKind::ListBox);
    hands.SetGeometry({Twips(120), Twips(1440), Twips(1815), Twips(3390)});
    constexpr double kGradeLeft[] = {2130, 4110, 6045};
    constexpr double kTotalLeft[] = {2160, 4200, 6120};
    constexpr double kNameLeft[] = {2895, 4815, 6855};
    for (int s = 0; s < 3; ++s) {
        auto& grade = window_.Add("Grade", ControlKind::ListBox, s);
        grade.SetGeometry({Twips(kGradeLeft[s]), Twips(1440), Twips(1725), Twips(3390)});
        auto& total = window_.Add("sunScore", ControlKind::Label, s);
        total.SetGeometry({Twips(kTotalLeft[s]), Twips(5160), Twips(1695), Twips(495)});
        total.SetForeColor(platform::kYellow);
        total.SetFontSize(12);
        auto& portrait = window_.Add("Tou", ControlKind::Picture, s);
        portrait.SetGeometry({Twips(kTotalLeft[s]), Twips(630), Twips(615), Twips(615)});
        portrait.SetStretch(true);
        auto& name = window_.Add("ID", ControlKind::Label, s);
        name.SetGeometry({Twips(kNameLeft[s]), Twips(960), width - Twips(kNameLeft[s]), Twips(330)});
        name.SetForeColor(kScoreNameColour);
        name.SetFontBold(true);
    }
    for (int i = -1; i < 3; ++i) {
        auto& list = i < 0 ? hands : window_.At("Grade", i);
        list.SetBackColor(kScoreListBack);
        list.SetFontSize(10.5);
        list.SetFontBold(true);
    }
    auto& decoration = window_.Add("Image1", ControlKind::Image, 0);
    decoration.SetGeometry({Twips(7320), 0, Twips(615), Twips(255)});
    auto& close = window_.Add("Image1", ControlKind::Image, 1);
    close.SetGeometry({InsideRight(Twips(7920), Twips(255), width), Twips(120), Twips(255), Twips(255)});
    close.SetPicture(media::kCloseButton);
    close.SetStretch(true);
}

void ShowHallOfFame(client::Client& c) {
    auto& w = c.Hero.Win();
    for (int s = 0; s < 3; ++s) {
        auto& grade = c.Hero.Ctl("Grade", s);
        if (!grade.Lines().empty()) grade.SetTopIndex(static_cast<int>(grade.Lines().size()) - 1);
    }
    w.SetState(platform::WindowState::Normal);
    w.CentreOn(c.mainForm.Win());
    w.SetVisible(true);
}

void ClearScoreWindows(client::Client& c) {
    c.Hero.Ctl("Num").Clear();
    for (int s = 0; s < 3; ++s) {
        c.Hero.Ctl("Grade", s).Clear();
        c.Hero.Ctl("sunScore", s).SetCaption("");
        for (auto* w : {&c.Hero.Win(), &c.Score.Win()}) {
            w->At("ID", s).SetCaption("");
            w->At("Tou", s).SetPicture(0);
        }
    }
    for (int i : kAllScoreLists) c.Score.Ctl("State", i).Clear();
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
    follow(c.Hero.Ctl("Num"));
    for (int s = 0; s < 3; ++s) follow(c.Hero.Ctl("Grade", s));
}

}  // namespace

void OnHeroEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& w = c.Hero.Win();
    ToolWindowEvent(w, e);
    if (e.control != "Num" && e.control != "Grade") return;
    const auto& list = w.At(e.control, e.index);
    if (e.kind == EventKind::Click || e.kind == EventKind::MouseDown) FollowRow(c, list);
    if (e.kind == EventKind::DblClick && list.ListIndex() >= 0) {
        game::LoadResults(c, list.ListIndex() + 1);
        auto& board = c.Score.Win();
        board.SetVisible(true);
        board.RaiseWindow();
    }
}

}  // namespace zindle::game
