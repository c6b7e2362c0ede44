#include "ui/hide_game.h"

#include <vector>

#include "client/client.h"
#include "net/lobby_window.h"

namespace zindle::ui {

namespace {

void Hide(const std::vector<platform::Window*>& windows) {
    for (platform::Window* w : windows) w->SetVisible(false);
}

}  // namespace

void HideGame(client::Client& c, KeyOrigin where) {
    const bool onTable = where == KeyOrigin::TablePicture || where == KeyOrigin::ChatBox;
    c.shell.hideMode = true;
    if (onTable) c.shell.hotKeyHidden = true;
    c.countdowns.turnReload = onTable ? 1 : 0;
    // The quick phrases go wherever the key was pressed: they stay on top of every other
    // program, so a window left up would float over the desktop of a player who hid the
    // game. The key in the chat box also puts the leave notice away.
    Hide({&c.playerCard.Win(), &c.chatWindow.Win(), &c.soundSettings.Win(), &c.exitDialog.Win(), &c.hallOfFame.Win(), &c.scoreBoard.Win(),
          &c.phraseWindow.Win()});
    if (where == KeyOrigin::ChatBox) c.leaveNotice.Win().SetVisible(false);
    c.tableWindow.Win().SetState(platform::WindowState::Minimised);
    net::MinimiseLobby(c);
}

void HideGameButton(client::Client& c) {
    HideGame(c, KeyOrigin::TableWindow);
    c.tableWindow.Win().SetState(platform::WindowState::Minimised);
    Hide({&c.hallOfFame.Win(), &c.scoreBoard.Win(), &c.chatWindow.Win(), &c.phraseWindow.Win(), &c.soundSettings.Win()});
}

}  // namespace zindle::ui
