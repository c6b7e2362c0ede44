#pragma once

#include "platform/shell.h"

namespace zindle::platform::qt {

// Hands web addresses to the desktop's browser. Only http and https pass: anything else
// (files, other programs' schemes) would let a server-sent address start local programs.
class QtShell final : public Shell {
public:
    bool OpenUrl(const std::string& url) override;

    // Whether OpenUrl would pass this address on.
    static bool IsWebAddress(const std::string& url);
};

}  // namespace zindle::platform::qt
