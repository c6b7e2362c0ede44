/*
 * Runs the quick-phrase window: two lists filled once from chat.ini beside the program, one shown
 * at a time, and the sending of a chosen phrase. LoadPhraseWindow sizes the window and both lists
 * for the table's scale and reads the file on first use, guarded by phrasesLoaded; PhraseEntry and
 * OpenPhraseList, and through PhraseEntry also SendPhrase, load it first. A double click on a list
 * sends the selected phrase by list and number. It goes privately when the chat box still holds
 * the private prefix, and that prefix is then cleared. A single click puts the phrase into the
 * list's tooltip.
 */
#include "chat/phrase_window.h"

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_file.h"
#include "chat/tool_window_place.h"
#include "client/client.h"
#include "media/background_ids.h"
#include "windows/chat_windows.h"
#include "net/send_packet.h"
#include "protocol/builders.h"

namespace zindle::chat {

namespace {

// List 2 wins when both show; 0 means neither does.
int VisibleList(const windows::PhraseWindow& w) { return w.list2.Visible() ? 2 : w.list1.Visible() ? 1 : 0; }

void ShowList(const windows::PhraseWindow& w, int n) {
    w.List(n).SetVisible(true);
    // Hiding the other list leaves only list n visible.
    w.List(n == 1 ? 2 : 1).SetVisible(false);
}

}  // namespace

void LoadPhraseWindow(client::Client& c) {
    auto& p = c.phraseWindow;
    if (c.chat.phrasesLoaded) return;
    c.chat.phrasesLoaded = true;
    SizeToolWindow(c, p.Win(), p.background, media::kPhraseWindow, media::kPhraseWindowSmall);
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    const auto& at = windows::kPhraseListPlace;
    for (int n = 1; n <= 2; ++n) {
        p.List(n).SetGeometry({at.left * sx, at.top * sy, at.width * sx, at.height * sy});
        p.List(n).SetFontSize(windows::kPhraseListFontPt * sx);  // the phrases fit the smaller list as they fit the large one
    }
    const PhraseLists lists = ReadPhraseLists(c.plat.program.Folder() + "/" + kPhraseFileName);
    p.List(1).SetLines(lists.first);
    p.List(2).SetLines(lists.second);
}

std::string PhraseEntry(client::Client& c, int n, int index) {
    LoadPhraseWindow(c);
    if (n != 1 && n != 2) return {};
    const auto& lines = c.phraseWindow.List(n).Lines();
    if (index < 0 || index >= static_cast<int>(lines.size())) return {};
    return lines[static_cast<std::size_t>(index)];
}

void OpenPhraseList(client::Client& c, int n) {
    LoadPhraseWindow(c);
    if (c.chatWindow.Win().Visible()) c.chatWindow.Win().SetVisible(false);
    auto& p = c.phraseWindow;
    if (p.Win().Visible()) {
        // A second click on the list already shown puts the window away; a click on the other list
        // switches lists and leaves the window open.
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
    auto& box = c.tableWindow.chatBox;
    // The prefix is looked for anywhere in the box, as SendChatLine does, but the box's own text
    // is discarded; only the phrase goes out.
    const bool toPrivate = !c.privatePrefix.empty() && box.Text().find(c.privatePrefix) != std::string::npos;
    const AddressedLine out = AddressLine(c, toPrivate, phrase);
    box.SetText("");
    c.privatePrefix.clear();
    c.pendingChatText = out.text;
    // The number is the entry index plus 1, so entry 0 goes as 1; index -1 (nothing selected) goes
    // as 0 with an empty phrase.
    const auto number = static_cast<std::uint8_t>(index + 1);
    net::SendPacket(c, protocol::BuildChatSend(c.tableState.custom[0].seatBit, static_cast<std::uint8_t>(n), out.target, number));
    c.phraseWindow.Win().SetVisible(false);
}

void OnPhraseEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& p = c.phraseWindow;
    if (e.source == &p.closeStrip && e.kind == platform::EventKind::Click) {
        p.Win().SetVisible(false);
        return;
    }
    const int n = e.source == &p.list1 ? 1 : e.source == &p.list2 ? 2 : 0;
    if (n == 0) return;
    auto& list = p.List(n);
    if (e.kind == platform::EventKind::Click) {
        // A long phrase can be read whole in the list's hint.
        const int i = list.ListIndex();
        // A selection out of range, including -1, leaves the tooltip as it was.
        if (i >= 0 && i < static_cast<int>(list.Lines().size())) list.SetToolTip(list.Lines()[static_cast<std::size_t>(i)]);
    } else if (e.kind == platform::EventKind::DblClick) {
        SendPhrase(c, n, list.ListIndex());
    }
}

}  // namespace zindle::chat
