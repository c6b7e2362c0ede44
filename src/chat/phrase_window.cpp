#include "chat/phrase_window.h"

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_file.h"
#include "chat/tool_window_place.h"
#include "client/client.h"
#include "media/background_ids.h"
#include "net/send_packet.h"
#include "protocol/builders.h"

namespace zindle::chat {

using platform::ControlKind;

namespace {

constexpr double kListLeft = 8;
constexpr double kListTop = 8;
constexpr double kListWidth = 312;
constexpr double kListHeight = 156.4;
constexpr double kListFontPt = 14.25;
constexpr platform::Geometry kCloseStrip{0, 0, 305, 17};

int VisibleList(PhraseWindow& w) { return w.List(2).Visible() ? 2 : w.List(1).Visible() ? 1 : 0; }

void ShowList(PhraseWindow& w, int n) {
    w.List(n).SetVisible(true);
    w.List(n == 1 ? 2 : 1).SetVisible(false);
}

}  // namespace

PhraseWindow::PhraseWindow() {
    window_.SetGeometry({0, 0, kToolWindowWidth, kToolWindowHeight});
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, kToolWindowWidth, kToolWindowHeight});
    back.SetPicture(media::kPhraseWindow);
    auto& close = window_.Add("Label1", ControlKind::Label);
    close.SetGeometry(kCloseStrip);
    for (const char* name : {"List1", "List2"}) {
        auto& list = window_.Add(name, ControlKind::ListBox);
        list.SetGeometry({kListLeft, kListTop, kListWidth, kListHeight});
        list.SetFontSize(kListFontPt);
        list.SetForeColor(platform::kBlack);
        list.SetBackColor(kChatListBack);
    }
    List(2).SetToolTip(kPhraseHint);
    List(2).SetVisible(false);
}

void LoadPhraseWindow(client::Client& c) {
    auto& p = c.huifu;
    if (p.loaded) return;
    p.loaded = true;
    SizeToolWindow(c, p.Win(), media::kPhraseWindow, media::kPhraseWindowSmall);
    const double sx = c.mainForm.scaleX;
    const double sy = c.mainForm.scaleY;
    for (int n = 1; n <= 2; ++n) {
        p.List(n).SetGeometry({kListLeft * sx, kListTop * sy, kListWidth * sx, kListHeight * sy});
        p.List(n).SetFontSize(kListFontPt * sx);  // the phrases fit the smaller list as they fit the large one
    }
    const PhraseLists lists = ReadPhraseLists(c.plat.program.Folder() + "/" + kPhraseFileName);
    p.List(1).SetLines(lists.first);
    p.List(2).SetLines(lists.second);
}

std::string PhraseEntry(client::Client& c, int n, int index) {
    LoadPhraseWindow(c);
    if (n != 1 && n != 2) return {};
    const auto& lines = c.huifu.List(n).Lines();
    if (index < 0 || index >= static_cast<int>(lines.size())) return {};
    return lines[static_cast<std::size_t>(index)];
}

void OpenPhraseList(client::Client& c, int n) {
    LoadPhraseWindow(c);
    if (c.Talk.Win().Visible()) c.Talk.Win().SetVisible(false);
    auto& p = c.huifu;
    if (p.Win().Visible()) {
        if (VisibleList(p) == n) {
            p.Win().SetVisible(false);
        } else {
            ShowList(p, n);
        }
        return;
    }
    PlaceToolWindow(c, p.Win());
    ShowList(p, n);
    p.Win().SetVisible(true);
}

void SendPhrase(client::Client& c, int n, int index) {
    if (n != 1 && n != 2) return;
    const std::string phrase = PhraseEntry(c, n, index);
    const std::string& ownNick = c.data.Detail[0].unick;
    auto& box = c.mainForm.Ctl("Chat");
    std::uint8_t target = 0;
    std::string line;
    if (!c.privatePrefix.empty() && box.Text().find(c.privatePrefix) != std::string::npos) {
        if (c.privateTarget == 0) {
            line = ownNick + DropChars(c.privatePrefix, 1) + phrase;
        } else {
            target = static_cast<std::uint8_t>(c.privateTarget);
            line = phrase;
        }
    } else {
        line = ownNick + kSaidMark + phrase;
    }
    box.SetText("");
    c.privatePrefix.clear();
    c.pendingChatText = line;
    const auto number = static_cast<std::uint8_t>(index + 1);
    net::SendPacket(c, protocol::BuildChatSend(c.data.custom[0].seatBit, static_cast<std::uint8_t>(n), target, number));
    c.huifu.Win().SetVisible(false);
}

void OnPhraseEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& p = c.huifu;
    if (e.control == "Label1" && e.kind == platform::EventKind::Click) {
        p.Win().SetVisible(false);
        return;
    }
    const int n = e.control == "List1" ? 1 : e.control == "List2" ? 2 : 0;
    if (n == 0) return;
    auto& list = p.List(n);
    if (e.kind == platform::EventKind::Click) {
        // A long phrase can be read whole in the list's hint.
        const int i = list.ListIndex();
        if (i >= 0 && i < static_cast<int>(list.Lines().size())) list.SetToolTip(list.Lines()[static_cast<std::size_t>(i)]);
    } else if (e.kind == platform::EventKind::DblClick) {
        SendPhrase(c, n, list.ListIndex());
    }
}

}  // namespace zindle::chat
