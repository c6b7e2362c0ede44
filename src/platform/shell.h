#pragma once
#include <string>

namespace zindle::platform {

// Opens a web page in the user's browser.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace zindle::platform
