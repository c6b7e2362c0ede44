#pragma once
// What the run remembers of the table's web panels.

#include <array>

namespace zindle::web {

struct PanelState {
    // A panel whose page once failed to load stays hidden for the rest of the run.
    bool panelFailed1 = false;  // WebBrowser1, the page named by the login reply
    bool panelFailed2 = false;  // WebBrowser2, the advertisement banner
    // Pages loaded so far by WebBrowser1..3.
    std::array<int, 3> pagesLoaded{};
};

}  // namespace zindle::web
