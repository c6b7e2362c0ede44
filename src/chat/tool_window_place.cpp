/*
 * Sizes and places the chat tool windows over the table. PlaceToolWindow uses the window's own
 * size, so it belongs after SizeToolWindow.
 */
#include "chat/tool_window_place.h"

#include "client/client.h"
#include "windows/chat_windows.h"

namespace zindle::chat {

namespace {
constexpr double kRiseFactor = 1.45;
constexpr double kLeftDivisor = 2.3;
}  // namespace

void PlaceToolWindow(client::Client& c, platform::Window& w, bool topMost) {
    if (topMost) w.SetTopMost(true);
    const platform::Geometry& m = c.tableWindow.Win().Geom();
    platform::Geometry g = w.Geom();
    // Example: a table with top 100 and height 600, and a window 200 high, give a top of 100 + 600
    // − 290 = 410. A table with left 0 and width 800, and a window 340 wide, give a left of 460 /
    // 2.3 = 200.
    g.top = m.top + m.height - kRiseFactor * g.height;
    g.left = m.left + (m.width - g.width) / kLeftDivisor;
    w.SetGeometry(g);
}

void SizeToolWindow(client::Client& c, platform::Window& w, platform::Control& background, int picture,
                    int smallPicture) {
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    platform::Geometry g = w.Geom();
    g.width = windows::kChatToolWidth * sx;
    g.height = windows::kChatToolHeight * sy;
    w.SetGeometry(g);
    background.SetGeometry({0, 0, g.width, g.height});
    background.SetPicture(sx < 1 ? smallPicture : picture);
    w.SetOpacity(kChatWindowOpacity);
}

}  // namespace zindle::chat
