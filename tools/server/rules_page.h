#pragma once
// The rules page of the operator's site (/gameinfo/zindle/index.php), opened by the
// client's rules button in the player's browser. The numbers come from the rules the
// server plays by.

#include <string>

namespace zindle::server {

inline constexpr const char* kRulesPagePath = "/gameinfo/zindle/index.php";

// The whole page, UTF-8 HTML.
std::string RulesPageHtml();

}  // namespace zindle::server
