#include "session/table_events.h"

#include <string_view>

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_window.h"
#include "client/client.h"
#include "game/prediction.h"
#include "game/player_card.h"
#include "media/sound_settings.h"
#include "session/lobby_link.h"
#include "ui/button_bar.h"
#include "ui/exit_dialog.h"
#include "ui/hide_game.h"
#include "ui/rules_page.h"
#include "ui/start_button.h"
#include "ui/window_chrome.h"

namespace zindle::session {

using platform::EventKind;
using ui::kStartButton;

namespace {

constexpr int kSendButton = 0;
constexpr int kChatButton = 1;
constexpr int kSoundSettingsButton = 3;

// A click on the table puts away the score windows that are up.
void HideScoreWindows(client::Client& c) {
    if (c.Score.Win().Visible()) c.Score.Win().SetVisible(false);
    if (c.Hero.Win().Visible()) c.Hero.Win().SetVisible(false);
}

// A click on button i of the bar.
void BarButtonClick(client::Client& c, int i) {
    switch (i) {
        case kSendButton: chat::SendButtonClick(c); break;
        case kChatButton: chat::ToggleChatWindow(c); break;
        case kStartButton:
            if (ui::PressStartButton(c) == ui::StartPress::SitDownFirst) SitDownAgain(c);
            break;
        case kSoundSettingsButton: media::ToggleSoundSettings(c); break;
        case 4: ui::HideGameButton(c); break;
        case 5: ui::ToggleScoreBoard(c); break;
        case 6: ui::ToggleHallOfFame(c); break;
        case 7: ui::OpenRulesPage(c); break;
        case 8: ui::ToggleExitDialog(c); break;
        default: break;
    }
}

// A key on the table window, named after the control that has the focus (none: the
// window). F1 hides the game from anywhere; the chat box types and sends its line; the
// table picture watches for Alt then C, which opens the chat window.
void TableKey(client::Client& c, const platform::ControlEvent& e) {
    const std::string_view name = e.control;
    const bool onTable = name.empty() || name == "Pic1";
    if (onTable && c.chat.altC.KeyDown(e.key)) chat::ShowChatWindow(c);
    if (e.key == ui::kHideGameKey) {
        ui::KeyOrigin where = ui::KeyOrigin::OtherControl;
        if (name.empty()) where = ui::KeyOrigin::TableWindow;
        if (name == "Pic1" || name == "Pic2") where = ui::KeyOrigin::TablePicture;
        if (name == "Chat") where = ui::KeyOrigin::ChatBox;
        ui::HideGame(c, where);
        return;
    }
    if (name == "Chat") chat::ChatKeyDown(c, e.key);
}

}  // namespace

void OnTableEvent(client::Client& c, const platform::ControlEvent& e) {
    const std::string_view name = e.control;
    if (e.kind == EventKind::KeyDown) {
        TableKey(c, e);
        return;
    }
    if (name == "AnNiu") {
        if (e.kind == EventKind::Click) BarButtonClick(c, e.index);
        if (e.kind == EventKind::MouseMove) ui::HoverBarButton(c, e.index);
        return;
    }
    if (ui::OnChromeEvent(c, e)) return;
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
        if (e.kind == EventKind::MouseMove) ui::UnhoverBarButtons(c);
        if (name == "Pic1" && e.kind == EventKind::MouseMove) {
            // Off the title buttons and onto the table: they light down as well.
            ui::ChromeNormal(c);
            game::TurnControlsMouseMove(c);
            c.Information.Win().SetVisible(false);
        }
        if (name == "Pic1" && e.kind == EventKind::MouseDown) {
            HideScoreWindows(c);
            media::HideSoundSettings(c);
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
    // The chat window (Lbchat, either line of the strip) and the quick phrases.
    if ((name == "Lbchat" || name == "Sysmsg") && e.kind == EventKind::Click) {
        chat::ToggleChatWindow(c);
        return;
    }
    if ((name == "imgword1" || name == "imgword2") && e.kind == EventKind::Click) {
        chat::OpenPhraseList(c, name == "imgword1" ? 1 : 2);
        return;
    }
}

}  // namespace zindle::session
