#pragma once

#include <vector>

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
    // Screen pixels per pixel of zoom 1 (2 on a screen set to 200 %).
    virtual double PixelRatio() const { return 1.0; }

    // The player's zoom the window runs at: pixels of zoom 1 per pixel of the layout.
    // The sizes and areas above are in the layout's (zoomed) pixels.
    virtual double Zoom() const { return 1.0; }
    // The zooms this screen holds the framed table at, smallest first; 1 always.
    virtual std::vector<double> ZoomSteps() const { return {1.0}; }
    // The zoom the player chose last; it takes effect at the next start.
    virtual double ChosenZoom() const { return Zoom(); }
    // Keeps the player's choice for the next start; false when it could not be kept.
    virtual bool ChooseZoom(double zoom) {
        (void)zoom;
        return false;
    }
};

}  // namespace zindle::platform
