#pragma once

namespace zindle::platform {

struct ScreenSize {
    int width = 1024;
    int height = 768;
};

// A rectangle of the screen in the layout's pixels.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 1024;
    int height = 768;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual ScreenSize PrimarySize() const = 0;
    // The part of the primary screen a window may take: without the desktop's panels.
    virtual ScreenArea AvailableArea() const {
        const ScreenSize s = PrimarySize();
        return {0, 0, s.width, s.height};
    }
    // Screen pixels per pixel of the layout (2 on a screen set to 200 %).
    virtual double PixelRatio() const { return 1.0; }
};

}  // namespace zindle::platform
