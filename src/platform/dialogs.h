#pragma once
#include <string>

namespace zindle::platform {

// Modal message boxes with one OK button. Every box is also written to standard error.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
};

}  // namespace zindle::platform
