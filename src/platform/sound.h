#pragma once
#include <string>

namespace zindle::platform {

// Plays WAV files through one sound buffer: every Play stops and drops the buffer that was
// there before and plays the file in a new one. Nothing here waits for the audio server or
// for a file to load: each call returns at once. A missing device, a missing file or one
// that does not decode leaves the client silent, without a message.
class Sound {
public:
    virtual ~Sound() = default;
    // Gets the sound device ready; until then every Play is silent.
    virtual void Open() = 0;
    // Replaces the buffer with the file, played once or looping, at full volume.
    virtual void Play(const std::string& wavPath, bool loop) = 0;
    // Stops the buffer and rewinds it; nothing when there is none.
    virtual void Stop() = 0;
    // Linear gain of the buffer, 0..1; nothing when there is none.
    virtual void SetGain(double gain) = 0;
};

}  // namespace zindle::platform
