/*
 * Loads the chat window on first use and shows, hides or toggles it alongside the quick-phrase
 * window. LoadChatWindow sizes the window and its history list for the table's scale once, guarded
 * by the talkLoaded flag, and every entry point except HideChatWindows and OnTalkEvent runs it
 * first. History hands out the list only after that loading. Key events on the window or its list
 * feed the Alt+C latch, which puts the window away.
 */
#include "chat/chat_window.h"

#include "chat/phrase_window.h"
#include "chat/tool_window_place.h"
#include "client/client.h"
#include "media/background_ids.h"
#include "windows/chat_windows.h"

namespace zindle::chat {

void LoadChatWindow(client::Client& c) {
    auto& t = c.chatWindow;
    if (c.chat.talkLoaded) return;
    // The flag is set before the sizing, so any later call returns at once.
    c.chat.talkLoaded = true;
    SizeToolWindow(c, t.Win(), t.background, media::kChatWindow, media::kChatWindowSmall);
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    auto& history = t.history;
    const auto& at = windows::kHistoryPlace;
    // Every designed coordinate is scaled on its own axis; at a scale of 0.8 a designed width of
    // 100 becomes 80.
    history.SetGeometry({at.left * sx, at.top * sy, at.width * sx, at.height * sy});
    // The lines are wrapped for the full-size list: on the small table the font shrinks
    // with the list, so that a wrapped line still fits its width.
    history.SetFontSize(windows::kHistoryFontPt * sx);
    PlaceToolWindow(c, t.Win(), false);
    history.SetVisible(true);
}

platform::Control& History(client::Client& c) {
    LoadChatWindow(c);
    return c.chatWindow.history;
}

void ScrollHistoryToEnd(client::Client& c) {
    auto& history = History(c);
    // An empty list is left alone, since its last index would be -1.
    if (!history.Lines().empty()) history.SetTopIndex(static_cast<int>(history.Lines().size()) - 1);
}

void ToggleChatWindow(client::Client& c) {
    LoadChatWindow(c);
    // Opening or closing the chat window this way always puts the phrase window away first.
    if (c.phraseWindow.Win().Visible()) c.phraseWindow.Win().SetVisible(false);
    auto& w = c.chatWindow.Win();
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    PlaceToolWindow(c, w);
    w.SetVisible(true);
}

void ShowChatWindow(client::Client& c) {
    LoadChatWindow(c);
    PlaceToolWindow(c, c.chatWindow.Win());
    c.chatWindow.Win().SetVisible(true);
}

void HideChatWindows(client::Client& c) {
    c.chatWindow.Win().SetVisible(false);
    c.phraseWindow.Win().SetVisible(false);
}

void OnTalkEvent(client::Client& c, const platform::ControlEvent& e) {
    if (e.source == &c.chatWindow.closeStrip && e.kind == platform::EventKind::Click) {
        c.chatWindow.Win().SetVisible(false);
        return;
    }
    // The list takes no focus of its own: its keys reach the window.
    const bool historyKey = e.control.empty() || e.source == &c.chatWindow.history;
    // When the latch reports its Alt and C pair complete, the window hides.
    if (historyKey && e.kind == platform::EventKind::KeyDown && c.chat.altC.KeyDown(e.key)) {
        c.chatWindow.Win().SetVisible(false);
    }
}

}  // namespace zindle::chat
