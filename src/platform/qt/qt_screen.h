#pragma once

#include "platform/screen.h"

namespace zindle::platform::qt {

class QtScreen final : public Screen {
public:
    // The primary screen's size in Qt's device-independent pixels; 1024x768 when there is
    // no screen.
    ScreenSize PrimarySize() const override;
    // Its available geometry; the whole screen when there is none.
    ScreenArea AvailableArea() const override;
    double PixelRatio() const override;
};

}  // namespace zindle::platform::qt
