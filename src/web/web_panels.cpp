#include "web/web_panels.h"

#include <cstddef>

#include "client/client.h"
#include "web/web_address.h"

namespace zindle::web {

namespace {

// The views' numbers: WebBrowser1..3 count pages in slots 0..2.
int ViewNumber(const std::string& view) {
    if (view == kWelcomePanel) return 1;
    if (view == kBanner) return 2;
    if (view == kShufflePanel) return 3;
    return 0;
}

// Puts a loaded panel at the top-left of the picture it covers and in front of it.
void ShowOver(client::Client& c, const char* view, const char* picture) {
    auto& f = c.mainForm;
    auto& panel = f.Ctl(view);
    const auto& under = f.Ctl(picture).Geom();
    panel.Move(under.left, under.top);
    panel.SetVisible(true);
    f.Win().BringToFront(panel);
}

}  // namespace

void OpenWelcomePanel(client::Client& c, const std::string& url) {
    if (!IsWebAddress(url)) return;
    auto& f = c.mainForm;
    auto& panel = f.Ctl(kWelcomePanel);
    c.plat.web.Navigate(kWelcomePanel, url);
    // Loaded out of sight: the panel comes onto the table once its page is there.
    const auto screen = c.plat.screen.PrimarySize();
    panel.Move(screen.width, screen.height);
    panel.SetVisible(!c.panels.panelFailed1);
    f.Win().BringToFront(panel);
}

void OpenBanner(client::Client& c) {
    auto& f = c.mainForm;
    auto& panel = f.Ctl(kBanner);
    c.plat.web.Navigate(kBanner, c.webSite + (f.scaleX == 1.0 ? kBannerPath : kSmallBannerPath));
    f.Win().BringToFront(panel);
    panel.SetVisible(!c.panels.panelFailed2);
}

void OpenShufflePage(client::Client& c) {
    auto& f = c.mainForm;
    auto& panel = f.Ctl(kShufflePanel);
    c.plat.web.Navigate(kShufflePanel, c.webSite + kShufflePagePath);
    f.Win().BringToFront(panel);
    panel.SetVisible(true);
}

void OnPageLoaded(client::Client& c, const std::string& view) {
    const int n = ViewNumber(view);
    if (n == 0) return;
    ++c.panels.pagesLoaded[static_cast<std::size_t>(n - 1)];
    if (n == 1 && !c.panels.panelFailed1) ShowOver(c, kWelcomePanel, "Bird");
    if (n == 2 && !c.panels.panelFailed2) ShowOver(c, kBanner, "imgAd2");
}

void OnNavigationError(client::Client& c, const std::string& view) {
    const int n = ViewNumber(view);
    if (n == 0) return;
    auto& f = c.mainForm;
    f.Ctl(view).SetVisible(false);
    if (n == 1) c.panels.panelFailed1 = true;
    if (n == 2) {
        f.Ctl("imgAd2").SetVisible(true);
        c.panels.panelFailed2 = true;
    }
}

void OnNewWindow(client::Client& c, const std::string& /*view*/, const std::string& url) {
    if (IsWebAddress(url)) c.plat.shell.OpenUrl(url);
}

}  // namespace zindle::web
