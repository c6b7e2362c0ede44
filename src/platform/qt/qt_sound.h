#pragma once

#include "platform/sound.h"

namespace zindle::platform::qt {

// Silent until the sound panel is built: nothing plays, and Play says so.
class QtSound final : public Sound {
public:
    bool Play(const std::string& wavPath, bool loop) override;
    void StopAll() override;
};

}  // namespace zindle::platform::qt
