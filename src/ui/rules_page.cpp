#include "ui/rules_page.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "client/client.h"

namespace zindle::ui {

namespace {

// The site is the operator's setting; anything but a web address (a file, a program's
// scheme) is never handed to the desktop.
bool IsWebPage(std::string_view url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const std::string_view start(lower);
    const std::size_t rest = start.starts_with("https://") ? 8 : start.starts_with("http://") ? 7 : 0;
    if (rest == 0 || url.size() <= rest) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char ch) { return ch <= ' ' || ch == 0x7F; });
}

}  // namespace

std::string RulesPageUrl(const client::Client& c) {
    std::string site = c.webSite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site + kRulesPath;
}

bool OpenRulesPage(client::Client& c) {
    const std::string url = RulesPageUrl(c);
    if (!IsWebPage(url)) return false;
    return c.plat.shell.OpenUrl(url);
}

}  // namespace zindle::ui
