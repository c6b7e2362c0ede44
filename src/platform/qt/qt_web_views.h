#pragma once

#include "platform/web_views.h"

#include <map>

namespace zindle::platform::qt {

// Until the web panels are built, a view only remembers the last address it was sent to.
class QtWebViews final : public WebViews {
public:
    void Navigate(const std::string& view, const std::string& url) override;

    // The last address sent to `view`; empty when none was.
    std::string LastUrl(const std::string& view) const;

private:
    std::map<std::string, std::string> lastUrl_;
};

}  // namespace zindle::platform::qt
