#pragma once
// The pages of the client's web panels: the welcome panel the login reply names, the
// advertisement banner at both table sizes and the page shown during a seat shuffle.
// Each is one self-contained HTML file (no outside resources) drawn to fill its panel
// exactly.

#include <optional>
#include <string>
#include <string_view>

namespace zindle::server {

inline constexpr const char* kNoticePath = "/notice";
inline constexpr const char* kBannerPath = "/ad/adddz.php";
inline constexpr const char* kSmallBannerPath = "/ad/adddz_86.php";
inline constexpr const char* kShufflePagePath = "/gameinfo/zindle/shuffle.php";

// The page for `path` (without its query), or nothing when it is not a panel's.
std::optional<std::string> PanelPage(std::string_view path);

}  // namespace zindle::server
