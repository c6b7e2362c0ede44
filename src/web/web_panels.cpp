#include "web/web_panels.h"

#include <cstddef>

#include "client/client.h"
#include "web/web_address.h"
#include "windows/table_window.h"

namespace zindle::web {

namespace {

// The panel a view's events name (the web views know a panel by its control's name), and
// its number: the welcome panel, the banner and the shuffle page count pages in slots 0..2.
platform::Control* PanelOf(windows::TableWindow& f, const std::string& view, int& n) {
    platform::Control* panels[] = {&f.welcomePanel, &f.bannerPanel, &f.shufflePanel};
    for (int i = 0; i < 3; ++i) {
        if (view == panels[i]->Name()) {
            n = i + 1;
            return panels[i];
        }
    }
    n = 0;
    return nullptr;
}

// Puts a loaded panel at the top-left of the picture it covers and in front of it.
void ShowOver(windows::TableWindow& f, platform::Control& panel, const platform::Control& picture) {
    const auto& under = picture.Geom();
    panel.Move(under.left, under.top);
    panel.SetVisible(true);
    f.Win().BringToFront(panel);
}

}  // namespace

void OpenWelcomePanel(client::Client& c, const std::string& url) {
    if (!IsWebAddress(url)) return;
    auto& f = c.tableWindow;
    auto& panel = f.welcomePanel;
    c.plat.web.Navigate(panel.Name(), url);
    // Loaded out of sight: the panel comes onto the table once its page is there.
    const auto screen = c.plat.screen.PrimarySize();
    panel.Move(screen.width, screen.height);
    panel.SetVisible(!c.panels.panelFailed1);
    f.Win().BringToFront(panel);
}

void OpenBanner(client::Client& c) {
    auto& f = c.tableWindow;
    auto& panel = f.bannerPanel;
    c.plat.web.Navigate(panel.Name(), c.webSite + (f.scaleX == 1.0 ? kBannerPath : kSmallBannerPath));
    f.Win().BringToFront(panel);
    panel.SetVisible(!c.panels.panelFailed2);
}

void OpenShufflePage(client::Client& c) {
    auto& f = c.tableWindow;
    auto& panel = f.shufflePanel;
    c.plat.web.Navigate(panel.Name(), c.webSite + kShufflePagePath);
    f.Win().BringToFront(panel);
    panel.SetVisible(true);
}

void OnPageLoaded(client::Client& c, const std::string& view) {
    auto& f = c.tableWindow;
    int n = 0;
    if (PanelOf(f, view, n) == nullptr) return;
    ++c.panels.pagesLoaded[static_cast<std::size_t>(n - 1)];
    if (n == 1 && !c.panels.panelFailed1) ShowOver(f, f.welcomePanel, f.welcomePicture);
    if (n == 2 && !c.panels.panelFailed2) ShowOver(f, f.bannerPanel, f.bannerPicture);
}

void OnNavigationError(client::Client& c, const std::string& view) {
    auto& f = c.tableWindow;
    int n = 0;
    platform::Control* panel = PanelOf(f, view, n);
    if (panel == nullptr) return;
    panel->SetVisible(false);
    if (n == 1) c.panels.panelFailed1 = true;
    if (n == 2) {
        f.bannerPicture.SetVisible(true);
        c.panels.panelFailed2 = true;
    }
}

void OnNewWindow(client::Client& c, const std::string& /*view*/, const std::string& url) {
    if (IsWebAddress(url)) c.plat.shell.OpenUrl(url);
}

}  // namespace zindle::web
