#include "ui/hide_game.h"

#include <array>

#include "client/client.h"
#include "net/lobby_window.h"

namespace zindle::ui {

namespace {

using Names = std::array<std::string_view, 7>;

// The windows each place of the key hides.
constexpr Names kFromWindow = {"Information", "Talk", "VosSet", "frmExit", "Hero", "Score", "huifu"};
constexpr Names kFromTable = {"Information", "Talk", "huifu", "VosSet", "frmExit", "Hero", "Score"};
constexpr Names kFromChat = {"Information", "Talk", "VosSet", "frmExit", "Hero", "Score", "frmOtherExit"};

}  // namespace

void HideWindowNamed(client::Client& c, std::string_view name) {
    for (platform::Window* w : c.Windows()) {
        if (w->Name() == name) w->SetVisible(false);
    }
}

void HideGame(client::Client& c, KeyOrigin where) {
    const bool onTable = where == KeyOrigin::TablePicture || where == KeyOrigin::ChatBox;
    c.shell.hideMode = true;
    if (onTable) c.shell.hotKeyHidden = true;
    c.countdowns.turnReload = onTable ? 1 : 0;
    const Names& hidden = where == KeyOrigin::TablePicture ? kFromTable
                          : where == KeyOrigin::ChatBox    ? kFromChat
                                                           : kFromWindow;
    for (std::string_view name : hidden) HideWindowNamed(c, name);
    c.mainForm.Win().SetState(platform::WindowState::Minimised);
    net::MinimiseLobby(c);
}

void HideGameButton(client::Client& c) {
    HideGame(c, KeyOrigin::TableWindow);
    c.mainForm.Win().SetState(platform::WindowState::Minimised);
    for (const char* name : {"Hero", "Score", "Talk", "huifu", "VosSet"}) HideWindowNamed(c, name);
}

}  // namespace zindle::ui
