#include "game/score_window.h"

#include <algorithm>

#include "client/client.h"
#include "media/background_ids.h"

namespace zindle::game {

using platform::ControlKind;

double InsideRight(double left, double width, double windowWidth) {
    return std::min(left, windowWidth - width);
}

void SetUpToolWindow(platform::Window& w, double width, double height, int background) {
    w.SetGeometry({0, 0, width, height});
    w.SetVisible(false);
    w.SetInTaskbar(false);
    w.SetOpacity(kScoreWindowOpacity);
    auto& back = w.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, width, height});
    back.SetPicture(background);
}

void ToolWindowEvent(platform::Window& w, const platform::ControlEvent& e) {
    if (e.control == "Picture" && e.kind == platform::EventKind::MouseDown && e.button == 1) w.BeginUserMove();
    if (e.control == "Image1" && e.index == 1 && e.kind == platform::EventKind::Click) w.SetVisible(false);
}

ScoreWindow::ScoreWindow() {
    const double width = Twips(6960);
    window_.SetCaption("战绩板");
    SetUpToolWindow(window_, width, Twips(6450), media::kScoreBoard);

    constexpr double kResultLeft[] = {120, 2400, 4725};
    constexpr double kFinalLeft[] = {120, 2430, 4725};
    constexpr double kPortraitLeft[] = {120, 2520, 4770};
    constexpr double kNameLeft[] = {960, 3240, 5460};
    for (int s = 0; s < 3; ++s) {
        auto& lines = window_.Add("State", ControlKind::ListBox, s);
        lines.SetGeometry({Twips(kResultLeft[s]), Twips(1560), Twips(2175), Twips(3090)});
        auto& final = window_.Add("State", ControlKind::ListBox, s + 4);
        final.SetGeometry({Twips(kFinalLeft[s]), Twips(4965), Twips(2130), Twips(1290)});
        for (auto* list : {&lines, &final}) {
            list->SetBackColor(kScoreListBack);
            list->SetFontSize(9);
            list->SetFontBold(true);
        }
        auto& portrait = window_.Add("Tou", ControlKind::Picture, s);
        portrait.SetGeometry({Twips(kPortraitLeft[s]), Twips(720), Twips(675), Twips(615)});
        portrait.SetStretch(true);
        auto& name = window_.Add("ID", ControlKind::Label, s);
        name.SetGeometry({Twips(kNameLeft[s]), Twips(1080), Twips(1400), Twips(330)});
        name.SetFontSize(10.5);
        name.SetFontBold(true);
        name.SetForeColor(kScoreNameColour);
    }
    auto& decoration = window_.Add("Image1", ControlKind::Image, 0);
    decoration.SetGeometry({Twips(6360), 0, Twips(735), Twips(255)});
    auto& close = window_.Add("Image1", ControlKind::Image, 1);
    close.SetGeometry({InsideRight(Twips(7080), Twips(375), width), 0, Twips(375), Twips(375)});
    close.SetPicture(media::kCloseButton);
    close.SetStretch(true);
}

void CentreScoreBoard(client::Client& c) {
    auto& w = c.Score.Win();
    w.CentreOn(c.mainForm.Win());
    if (c.mainForm.scaleX >= 1) {
        platform::Geometry g = w.Geom();
        g.top += Twips(450);
        w.SetGeometry(g);
    }
}

void OnScoreEvent(client::Client& c, const platform::ControlEvent& e) { ToolWindowEvent(c.Score.Win(), e); }

}  // namespace zindle::game
