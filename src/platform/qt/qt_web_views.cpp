#include "platform/qt/qt_web_views.h"

namespace zindle::platform::qt {

void QtWebViews::Navigate(const std::string& view, const std::string& url) { lastUrl_[view] = url; }

std::string QtWebViews::LastUrl(const std::string& view) const {
    const auto it = lastUrl_.find(view);
    return it == lastUrl_.end() ? std::string() : it->second;
}

}  // namespace zindle::platform::qt
