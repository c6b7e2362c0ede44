#include "session/table_events.h"

#include <string_view>

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_window.h"
#include "client/client.h"
#include "game/prediction.h"
#include "game/player_card.h"
#include "session/lobby_link.h"
#include "ui/start_button.h"

namespace zindle::session {

using platform::EventKind;
using ui::kStartButton;
constexpr int kSendButton = 0;
constexpr int kChatButton = 1;

namespace {

// A click on the table puts away the score windows that are up.
void HideScoreWindows(client::Client& c) {
    if (c.Score.Win().Visible()) c.Score.Win().SetVisible(false);
    if (c.Hero.Win().Visible()) c.Hero.Win().SetVisible(false);
}

}  // namespace

void OnTableEvent(client::Client& c, const platform::ControlEvent& e) {
    const std::string_view name = e.control;
    if (name == "AnNiu") {
        if (e.index == kSendButton && e.kind == EventKind::Click) chat::SendButtonClick(c);
        if (e.index == kChatButton && e.kind == EventKind::Click) chat::ToggleChatWindow(c);
        if (e.index == kStartButton && e.kind == EventKind::Click) {
            if (ui::PressStartButton(c) == ui::StartPress::SitDownFirst) SitDownAgain(c);
        }
        if (e.index == kStartButton && e.kind == EventKind::MouseMove) ui::HoverStartButton(c);
        return;
    }
    if (name == "Operation") {
        if (e.kind == EventKind::Click) game::OperationClick(c, e.index);
        if (e.kind == EventKind::MouseMove) game::OperationMouseMove(c, e.index);
        return;
    }
    if (name == "MJ_Oper") {
        if (e.kind == EventKind::MouseDown) game::MJOperMouseDown(c, e.index);
        if (e.kind == EventKind::MouseMove) game::MJOperMouseMove(c, e.index);
        return;
    }
    if (name == "MJ_Image") {
        if (e.kind == EventKind::Click) game::MJImageClick(c, e.index);
        return;
    }
    if (name == "Pic1" || name == "imgDilan") {
        if (e.kind == EventKind::MouseMove) ui::UnhoverStartButton(c);
        if (name == "Pic1" && e.kind == EventKind::MouseMove) {
            game::TurnControlsMouseMove(c);
            c.Information.Win().SetVisible(false);
        }
        if (name == "Pic1" && e.kind == EventKind::MouseDown) {
            HideScoreWindows(c);
            chat::HideChatWindows(c);
        }
        return;
    }
    if (name == "Pic2") {
        if (e.kind == EventKind::MouseDown && c.pump.inTable) HideScoreWindows(c);
        return;
    }
    if (name == "Tou" || name == "Nid" || name == "Cash" || name == "Level") {
        if (e.kind == EventKind::MouseMove) game::ShowPlayerCard(c, e.index);
        if (name == "Tou" && e.kind == EventKind::Click) chat::SetPrivateTarget(c, e.index);
        return;
    }
    // The chat box, its window (Lbchat, either line of the strip) and the quick phrases.
    if (name == "Chat") {
        if (e.kind == EventKind::KeyDown) chat::ChatKeyDown(c, e.key);
        return;
    }
    if ((name == "Lbchat" || name == "Sysmsg") && e.kind == EventKind::Click) {
        chat::ToggleChatWindow(c);
        return;
    }
    if ((name == "imgword1" || name == "imgword2") && e.kind == EventKind::Click) {
        chat::OpenPhraseList(c, name == "imgword1" ? 1 : 2);
        return;
    }
    // Keys the table picture takes (no text box has the focus).
    if (name.empty() && e.kind == EventKind::KeyDown) {
        if (c.chat.altC.KeyDown(e.key)) chat::ShowChatWindow(c);
        return;
    }
}

}  // namespace zindle::session
