#pragma once
#include <string>

namespace zindle::platform {

// The embedded web views of the table window, by control name (WebBrowser1..3).
class WebViews {
public:
    virtual ~WebViews() = default;
    virtual void Navigate(const std::string& view, const std::string& url) = 0;
};

}  // namespace zindle::platform
