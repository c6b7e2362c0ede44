#include "chat/chat_window.h"

#include "chat/phrase_window.h"
#include "chat/tool_window_place.h"
#include "client/client.h"
#include "media/background_ids.h"

namespace zindle::chat {

using platform::ControlKind;

namespace {

constexpr double kHistoryLeft = 8;
constexpr double kHistoryTop = 8;
constexpr double kHistoryWidth = 312;
constexpr double kHistoryHeight = 157.6;
constexpr double kHistoryFontPt = 12;
// The closing strip, 4575 x 255 twips, across the top left.
constexpr platform::Geometry kCloseStrip{0, 0, 305, 17};

}  // namespace

TalkWindow::TalkWindow() {
    window_.SetCaption("聊天");
    window_.SetGeometry({0, 0, kToolWindowWidth, kToolWindowHeight});
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, kToolWindowWidth, kToolWindowHeight});
    back.SetPicture(media::kChatWindow);
    auto& close = window_.Add("Label1", ControlKind::Label);
    close.SetGeometry(kCloseStrip);
    auto& history = window_.Add("Text1", ControlKind::ListBox);
    history.SetGeometry({kHistoryLeft, kHistoryTop, kHistoryWidth, kHistoryHeight});
    history.SetFontSize(kHistoryFontPt);
    history.SetForeColor(platform::kBlack);
    history.SetBackColor(kChatListBack);
    history.SetVisible(false);
}

void LoadChatWindow(client::Client& c) {
    auto& t = c.Talk;
    if (t.loaded) return;
    t.loaded = true;
    SizeToolWindow(c, t.Win(), media::kChatWindow, media::kChatWindowSmall);
    const double sx = c.mainForm.scaleX;
    const double sy = c.mainForm.scaleY;
    auto& history = t.Ctl("Text1");
    history.SetGeometry({kHistoryLeft * sx, kHistoryTop * sy, kHistoryWidth * sx, kHistoryHeight * sy});
    // The lines are wrapped for the full-size list: on the small table the font shrinks
    // with the list, so that a wrapped line still fits its width.
    history.SetFontSize(kHistoryFontPt * sx);
    PlaceToolWindow(c, t.Win(), false);
    history.SetVisible(true);
}

platform::Control& History(client::Client& c) {
    LoadChatWindow(c);
    return c.Talk.Ctl("Text1");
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
    if (e.control == "Label1" && e.kind == platform::EventKind::Click) {
        c.Talk.Win().SetVisible(false);
        return;
    }
    // The list takes no focus of its own: its keys reach the window.
    const bool historyKey = e.control.empty() || e.control == "Text1";
    if (historyKey && e.kind == platform::EventKind::KeyDown && c.chat.altC.KeyDown(e.key)) {
        c.Talk.Win().SetVisible(false);
    }
}

}  // namespace zindle::chat
