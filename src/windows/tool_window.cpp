/*
 * Sets up the common frame of two kinds of small window: each is placed at the origin with the
 * given size, hidden, kept off the task bar and made see-through, and a background control is
 * stretched over the whole window.
 */
#include "windows/tool_window.h"

#include "windows/translucency.h"

namespace zindle::windows {

platform::Control& AddToolBackground(platform::Window& w, double width, double height, int background) {
    w.SetGeometry({0, 0, width, height});
    w.SetVisible(false);
    w.SetInTaskbar(false);
    // This is 200/255, the same alpha that MakeTranslucent gives the exit dialogs by default.
    w.SetOpacity(kScoreWindowOpacity);
    auto& back = w.Add("Picture", platform::ControlKind::Picture);
    back.SetGeometry({0, 0, width, height});
    back.SetPicture(background);
    return back;
}

void SetUpExitDialog(platform::Window& w, platform::Control& background, double width, double height,
                     platform::Rgb backColour, int picture) {
    w.SetCaption("退出");
    w.SetGeometry({0, 0, width, height});
    w.SetVisible(false);
    w.SetInTaskbar(false);
    MakeTranslucent(w);
    background.SetGeometry({0, 0, width, height});
    background.SetBackColor(backColour);
    background.SetPicture(picture);
}

}  // namespace zindle::windows
