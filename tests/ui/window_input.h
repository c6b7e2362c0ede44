#pragma once
// Input on a window model, as the renderer delivers it.

#include <string>

#include "platform/window_model.h"

namespace zindle::testing {

inline void Send(platform::Window& w, platform::EventKind kind, const std::string& control, int index = -1,
                 int button = 1, int key = 0) {
    platform::ControlEvent e;
    e.kind = kind;
    e.control = control;
    e.index = index;
    e.button = button;
    e.key = key;
    w.Raise(e);
}

// A key going down while `control` has the focus ("" for the window itself).
inline void Key(platform::Window& w, const std::string& control, int key) {
    Send(w, platform::EventKind::KeyDown, control, -1, 0, key);
}

// A left press and release on the control: down, up, click.
inline void Click(platform::Window& w, const std::string& control, int index = -1) {
    Send(w, platform::EventKind::MouseDown, control, index);
    Send(w, platform::EventKind::MouseUp, control, index);
    Send(w, platform::EventKind::Click, control, index);
}

}  // namespace zindle::testing
