#pragma once
// The web panels of the table window: the page the login reply names over the Bird
// picture (WebBrowser1), the advertisement banner over imgAd2 (WebBrowser2) and the page
// shown during a seat shuffle under its plate (WebBrowser3). A panel shows only once its
// page has loaded; a page that fails leaves the picture beneath in view.

#include <string>

namespace zindle::client { class Client; }

namespace zindle::web {

// Pages on the operator's web site.
inline constexpr const char* kBannerPath = "/ad/adddz.php";          // the banner at the designed size
inline constexpr const char* kSmallBannerPath = "/ad/adddz_86.php";  // at the small scale
inline constexpr const char* kShufflePagePath = "/gameinfo/zindle/shuffle.php";

// After an accepted login: loads `url` (when it is a web address) into WebBrowser1, out
// of sight until the page is there.
void OpenWelcomePanel(client::Client& c, const std::string& url);
// After an accepted login: loads the banner for the table's scale into WebBrowser2.
void OpenBanner(client::Client& c);
// When the seat shuffle shows: loads the shuffle page into WebBrowser3.
void OpenShufflePage(client::Client& c);

// The web views' events.
void OnPageLoaded(client::Client& c, const std::string& view);
void OnNavigationError(client::Client& c, const std::string& view);
// A link that wants a new window opens in the user's own browser instead.
void OnNewWindow(client::Client& c, const std::string& view, const std::string& url);

}  // namespace zindle::web
