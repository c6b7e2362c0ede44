#include "windows/tool_window.h"

namespace zindle::windows {

platform::Control& AddToolBackground(platform::Window& w, double width, double height, int background) {
    w.SetGeometry({0, 0, width, height});
    w.SetVisible(false);
    w.SetInTaskbar(false);
    w.SetOpacity(kScoreWindowOpacity);
    auto& back = w.Add("Picture", platform::ControlKind::Picture);
    back.SetGeometry({0, 0, width, height});
    back.SetPicture(background);
    return back;
}

}  // namespace zindle::windows
