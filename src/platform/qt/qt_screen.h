#pragma once

#include "platform/screen.h"

namespace zindle::platform::qt {

class QtScreen final : public Screen {
public:
    // The primary screen's size in pixels; 1024x768 when there is no screen.
    ScreenSize PrimarySize() const override;
};

}  // namespace zindle::platform::qt
