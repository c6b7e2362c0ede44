#include "chat/chat_window.h"

#include "chat/phrase_window.h"
#include "chat/tool_window_place.h"
#include "client/client.h"
#include "media/background_ids.h"
#include "windows/chat_windows.h"

namespace zindle::chat {

void LoadChatWindow(client::Client& c) {
    auto& t = c.Talk;
    if (c.chat.talkLoaded) return;
    c.chat.talkLoaded = true;
    SizeToolWindow(c, t.Win(), t.background, media::kChatWindow, media::kChatWindowSmall);
    const double sx = c.mainForm.scaleX;
    const double sy = c.mainForm.scaleY;
    auto& history = t.history;
    const auto& at = windows::kHistoryPlace;
    history.SetGeometry({at.left * sx, at.top * sy, at.width * sx, at.height * sy});
    // The lines are wrapped for the full-size list: on the small table the font shrinks
    // with the list, so that a wrapped line still fits its width.
    history.SetFontSize(windows::kHistoryFontPt * sx);
    PlaceToolWindow(c, t.Win(), false);
    history.SetVisible(true);
}

platform::Control& History(client::Client& c) {
    LoadChatWindow(c);
    return c.Talk.history;
}

void ScrollHistoryToEnd(client::Client& c) {
    auto& history = History(c);
    if (!history.Lines().empty()) history.SetTopIndex(static_cast<int>(history.Lines().size()) - 1);
}

void ToggleChatWindow(client::Client& c) {
    LoadChatWindow(c);
    if (c.huifu.Win().Visible()) c.huifu.Win().SetVisible(false);
    auto& w = c.Talk.Win();
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    PlaceToolWindow(c, w);
    w.SetVisible(true);
}

void ShowChatWindow(client::Client& c) {
    LoadChatWindow(c);
    PlaceToolWindow(c, c.Talk.Win());
    c.Talk.Win().SetVisible(true);
}

void HideChatWindows(client::Client& c) {
    c.Talk.Win().SetVisible(false);
    c.huifu.Win().SetVisible(false);
}

void OnTalkEvent(client::Client& c, const platform::ControlEvent& e) {
    if (e.source == &c.Talk.closeStrip && e.kind == platform::EventKind::Click) {
        c.Talk.Win().SetVisible(false);
        return;
    }
    // The list takes no focus of its own: its keys reach the window.
    const bool historyKey = e.control.empty() || e.source == &c.Talk.history;
    if (historyKey && e.kind == platform::EventKind::KeyDown && c.chat.altC.KeyDown(e.key)) {
        c.Talk.Win().SetVisible(false);
    }
}

}  // namespace zindle::chat
