#pragma once
// The game's rules: a page of the operator's web site, opened in the user's own browser.

#include <string>

namespace zindle::client { class Client; }

namespace zindle::ui {

inline constexpr const char* kRulesPath = "/gameinfo/zindle/index.php";

// The operator's site and the rules page's path.
std::string RulesPageUrl(const client::Client& c);
// Hands the address to the desktop's browser; only an http or https address is opened.
// False when nothing was opened.
bool OpenRulesPage(client::Client& c);

}  // namespace zindle::ui
