#pragma once

namespace zindle::platform {

struct ScreenSize {
    int width = 1024;
    int height = 768;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual ScreenSize PrimarySize() const = 0;
};

}  // namespace zindle::platform
