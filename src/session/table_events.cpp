#include "session/table_events.h"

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
#include "session/table_zoom.h"
#include "ui/window_chrome.h"
#include "windows/table_window.h"

namespace zindle::session {

using platform::EventKind;
using windows::BarButton;

namespace {

// A click on the table puts away the score windows that are up.
void HideScoreWindows(client::Client& c) {
    if (c.scoreBoard.Win().Visible()) c.scoreBoard.Win().SetVisible(false);
    if (c.hallOfFame.Win().Visible()) c.hallOfFame.Win().SetVisible(false);
}

// A click on button i of the bar.
void BarButtonClick(client::Client& c, BarButton button) {
    switch (button) {
        case BarButton::Send: chat::SendButtonClick(c); break;
        case BarButton::ChatWindow: chat::ToggleChatWindow(c); break;
        case BarButton::Start:
            if (ui::PressStartButton(c) == ui::StartPress::SitDownFirst) SitDownAgain(c);
            break;
        case BarButton::SoundSettings: media::ToggleSoundSettings(c); break;
        case BarButton::Minimise: ui::HideGameButton(c); break;
        case BarButton::ScoreBoard: ui::ToggleScoreBoard(c); break;
        case BarButton::HallOfFame: ui::ToggleHallOfFame(c); break;
        case BarButton::Rules: ui::OpenRulesPage(c); break;
        case BarButton::Exit: ui::ToggleExitDialog(c); break;
    }
}

// A key on the table window, named after the control that has the focus (none: the
// window). F1 hides the game from anywhere; the chat box types and sends its line; the
// table picture watches for Alt then C, which opens the chat window.
void TableKey(client::Client& c, const platform::ControlEvent& e) {
    const auto& f = c.tableWindow;
    const bool onTable = e.control.empty() || e.source == &f.tablePicture;
    if (onTable && c.chat.altC.KeyDown(e.key)) chat::ShowChatWindow(c);
    // A zoom key types nothing into the chat box.
    if (OnZoomKey(c, e)) return;
    if (e.key == ui::kHideGameKey) {
        ui::KeyOrigin where = ui::KeyOrigin::OtherControl;
        if (e.control.empty()) where = ui::KeyOrigin::TableWindow;
        if (e.source == &f.tablePicture || e.source == &f.smallTablePicture) where = ui::KeyOrigin::TablePicture;
        if (e.source == &f.chatBox) where = ui::KeyOrigin::ChatBox;
        ui::HideGame(c, where);
        return;
    }
    if (e.source == &f.chatBox) chat::ChatKeyDown(c, e.key);
}

}  // namespace

void OnTableEvent(client::Client& c, const platform::ControlEvent& e) {
    const auto& f = c.tableWindow;
    const platform::Control* source = e.source;
    if (e.kind == EventKind::KeyDown) {
        TableKey(c, e);
        return;
    }
    if (f.bar.Contains(source)) {
        if (e.kind == EventKind::Click) BarButtonClick(c, static_cast<BarButton>(f.bar.IndexOf(source)));
        if (e.kind == EventKind::MouseMove) ui::HoverBarButton(c, e.index);
        return;
    }
    if (e.kind == EventKind::Click && e.index == 0 && f.title.zoom.Contains(source)) {
        ZoomButtonClick(c);
        return;
    }
    if (ui::OnChromeEvent(c, e)) return;
    if (f.operations.Contains(source)) {
        if (e.kind == EventKind::Click) game::OperationClick(c, e.index);
        if (e.kind == EventKind::MouseMove) game::OperationMouseMove(c, e.index);
        return;
    }
    if (f.tileButtons.Contains(source)) {
        if (e.kind == EventKind::MouseDown) game::MJOperMouseDown(c, e.index);
        if (e.kind == EventKind::MouseMove) game::MJOperMouseMove(c, e.index);
        return;
    }
    if (f.trayTiles.Contains(source)) {
        if (e.kind == EventKind::Click) game::MJImageClick(c, e.index);
        return;
    }
    if (source == &f.tablePicture || source == &f.bottomBar) {
        if (e.kind == EventKind::MouseMove) ui::UnhoverBarButtons(c);
        if (source == &f.tablePicture && e.kind == EventKind::MouseMove) {
            // Off the title buttons and onto the table: they light down as well.
            ui::ChromeNormal(c);
            game::TurnControlsMouseMove(c);
            c.playerCard.Win().SetVisible(false);
        }
        if (source == &f.tablePicture && e.kind == EventKind::MouseDown) {
            HideScoreWindows(c);
            media::HideSoundSettings(c);
            chat::HideChatWindows(c);
        }
        return;
    }
    if (source == &f.smallTablePicture) {
        if (e.kind == EventKind::MouseDown && c.pump.inTable) HideScoreWindows(c);
        return;
    }
    const bool seatLabel = f.nicks.Contains(source) || f.coins.Contains(source) || f.levels.Contains(source);
    if (f.portraits.Contains(source) || seatLabel) {
        if (e.kind == EventKind::MouseMove) game::ShowPlayerCard(c, e.index);
        if (f.portraits.Contains(source) && e.kind == EventKind::Click) chat::SetPrivateTarget(c, e.index);
        return;
    }
    // The chat window (Lbchat, either line of the strip) and the quick phrases.
    if ((source == &f.chatWindowButton || f.strip.Contains(source)) && e.kind == EventKind::Click) {
        chat::ToggleChatWindow(c);
        return;
    }
    if ((source == &f.phraseButton1 || source == &f.phraseButton2) && e.kind == EventKind::Click) {
        chat::OpenPhraseList(c, source == &f.phraseButton1 ? 1 : 2);
        return;
    }
}

}  // namespace zindle::session
