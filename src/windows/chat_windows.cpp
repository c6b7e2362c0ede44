/*
 * Builds the chat window and the quick-phrase window from one shared setup. Both start hidden and
 * out of the taskbar, with a full-size background picture and a close strip across the top. The
 * chat window adds a hidden history list. The phrase window adds two phrase lists in the same
 * place and hides the second, so only one shows at first.
 */
#include "windows/chat_windows.h"

#include "media/background_ids.h"

namespace zindle::windows {

using platform::ControlKind;

namespace {

// The closing strip, 4575 x 255 twips, across the top left.
constexpr platform::Geometry kCloseStrip{0, 0, 305, 17};

// The background gets the window's whole size so its picture fills it; only the picture id differs
// between the two windows.
void SetUp(platform::Window& w, platform::Control& background, platform::Control& closeStrip, int picture) {
    w.SetGeometry({0, 0, kChatToolWidth, kChatToolHeight});
    w.SetVisible(false);
    w.SetInTaskbar(false);
    background.SetGeometry({0, 0, kChatToolWidth, kChatToolHeight});
    background.SetPicture(picture);
    closeStrip.SetGeometry(kCloseStrip);
}

// Both phrase lists get kPhraseListPlace, so they overlap exactly and only their visibility
// decides which one is seen.
platform::Control& PhraseList(platform::Window& w, const char* name) {
    auto& list = w.Add(name, ControlKind::ListBox);
    list.SetGeometry(kPhraseListPlace);
    list.SetFontSize(kPhraseListFontPt);
    list.SetForeColor(platform::kBlack);
    list.SetBackColor(kChatListBack);
    return list;
}

}  // namespace

ChatWindow::ChatWindow()
    : background(window_.Add("Picture", ControlKind::Picture)),
      closeStrip(window_.Add("Label1", ControlKind::Label)),
      history(window_.Add("Text1", ControlKind::ListBox)) {
    window_.SetCaption("聊天");
    SetUp(window_, background, closeStrip, media::kChatWindow);
    history.SetGeometry(kHistoryPlace);
    history.SetFontSize(kHistoryFontPt);
    history.SetForeColor(platform::kBlack);
    history.SetBackColor(kChatListBack);
    // The history starts hidden like its window, so showing the window alone does not show it.
    history.SetVisible(false);
}

PhraseWindow::PhraseWindow()
    : background(window_.Add("Picture", ControlKind::Picture)),
      closeStrip(window_.Add("Label1", ControlKind::Label)),
      list1(PhraseList(window_, "List1")),
      list2(PhraseList(window_, "List2")) {
    SetUp(window_, background, closeStrip, media::kPhraseWindow);
    list2.SetToolTip(kPhraseHint);
    // List2 starts hidden, which leaves List1 as the list in view until the visibilities are
    // swapped.
    list2.SetVisible(false);
}

}  // namespace zindle::windows
