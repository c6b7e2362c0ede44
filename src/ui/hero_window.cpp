#include "ui/hero_window.h"

namespace zindle::ui {

using platform::ControlKind;

HeroWindow::HeroWindow() {
    window_.SetCaption("名人堂");
    window_.SetGeometry({0, 0, 420, 300});
    window_.SetVisible(false);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, 420, 300});
    back.SetBackColor(0x213C30);
    for (int s = 0; s < 3; ++s) {
        auto& name = window_.Add("lbName", ControlKind::Label, s);
        name.SetGeometry({20.0 + 130 * s, 16, 120, 20});
        name.SetForeColor(0xFFF4C0);
        auto& list = window_.Add("List1", ControlKind::ListBox, s);
        list.SetGeometry({20.0 + 130 * s, 40, 120, 200});
        auto& total = window_.Add("lbTotal", ControlKind::Label, s);
        total.SetGeometry({20.0 + 130 * s, 250, 120, 20});
        total.SetForeColor(0xFFF4C0);
    }
}

}  // namespace zindle::ui
