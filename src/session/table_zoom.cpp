/*
 * Turns a Ctrl zoom key or a click on the frame's zoom button into a newly chosen zoom. Both paths
 * read the chosen zoom, step it through the screen's zoom steps and pass it to Choose, which asks
 * the screen to keep it and puts the ZoomNotice line on the status strip.
 */
#include "session/table_zoom.h"

#include <cmath>

#include "chat/status_strip.h"
#include "client/client.h"
#include "platform/zoom_steps.h"

namespace zindle::session {

namespace {

// Rounds to the nearest whole percent, so 1.25 gives "125%".
std::string Percent(double zoom) { return std::to_string(static_cast<int>(std::lround(zoom * 100))) + "%"; }

void Choose(client::Client& c, double current, double chosen) {
    auto& screen = c.plat.screen;
    // Choosing the current value again skips the screen and counts as kept.
    const bool kept = chosen == current || screen.ChooseZoom(chosen);
    chat::PushStripLine(c, ZoomNotice(chosen, screen.Zoom(), kept));
}

}  // namespace

std::string ZoomNotice(double chosen, double running, bool kept) {
    if (!kept) return "桌面缩放未能保存";
    if (chosen == running) return "桌面缩放 " + Percent(chosen);
    return "桌面缩放 " + Percent(chosen) + "，下次启动游戏时生效";
}

bool OnZoomKey(client::Client& c, const platform::ControlEvent& e) {
    if (e.kind != platform::EventKind::KeyDown || !e.ctrl) return false;
    int direction = 0;
    if (e.key == kZoomInKey || e.key == kZoomInPadKey) direction = 1;
    else if (e.key == kZoomOutKey || e.key == kZoomOutPadKey) direction = -1;
    else if (e.key != kZoomResetKey && e.key != kZoomResetPadKey) return false;

    const auto& screen = c.plat.screen;
    const double current = screen.ChosenZoom();
    // Ctrl with 0 goes straight back to 1.0, the designed size.
    Choose(c, current, direction == 0 ? 1.0 : platform::NextZoom(screen.ZoomSteps(), current, direction));
    return true;
}

void ZoomButtonClick(client::Client& c) {
    const auto& screen = c.plat.screen;
    const double current = screen.ChosenZoom();
    const double larger = platform::NextZoom(screen.ZoomSteps(), current, 1);
    // When NextZoom finds no larger step, it returns the current value and the click wraps back to
    // 1.0.
    Choose(c, current, larger != current ? larger : 1.0);
}

}  // namespace zindle::session
