/*
 * Builds the hall of fame window, hidden at first, with a background picture and one column for
 * each of the three seats. Each column holds a name label, a list and a total label.
 */
#include "ui/hero_window.h"

#include "media/background_ids.h"

namespace zindle::ui {

using platform::ControlKind;

HeroWindow::HeroWindow() {
    window_.SetCaption("名人堂");
    window_.SetGeometry({0, 0, 527, 384});
    window_.SetVisible(false);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, 527, 384});
    back.SetBackColor(0x213C30);
    back.SetPicture(media::kHallOfFame);
    for (int s = 0; s < 3; ++s) {
        auto& name = window_.Add("lbName", ControlKind::Label, s);
        // Columns start at x = 40 and step by 160 (40, 200, 360), each 140 wide.
        name.SetGeometry({40.0 + 160 * s, 50, 140, 20});
        name.SetForeColor(0xFFF4C0);
        auto& list = window_.Add("List1", ControlKind::ListBox, s);
        list.SetGeometry({40.0 + 160 * s, 76, 140, 250});
        auto& total = window_.Add("lbTotal", ControlKind::Label, s);
        total.SetGeometry({40.0 + 160 * s, 340, 140, 20});
        total.SetForeColor(0xFFF4C0);
    }
}

}  // namespace zindle::ui
