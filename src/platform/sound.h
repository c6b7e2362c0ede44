#pragma once
#include <string>

namespace zindle::platform {

// Plays WAV files.
class Sound {
public:
    virtual ~Sound() = default;
    virtual bool Play(const std::string& wavPath, bool loop) = 0;
    virtual void StopAll() = 0;
};

}  // namespace zindle::platform
