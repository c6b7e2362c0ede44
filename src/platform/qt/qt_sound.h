#pragma once

#include "platform/sound.h"

class QThread;

namespace zindle::platform::qt {

// The buffer plays on a thread of its own: the calls here only post the order there and
// return, so neither reading a file nor a slow audio server ever holds up the window's
// thread. Qt Multimedia's audio output carries the samples to the audio server
// (PulseAudio). Without an audio device, or with a file that is not a PCM WAV file,
// nothing is heard and nothing is said.
class QtSound final : public Sound {
public:
    QtSound();
    ~QtSound() override;
    QtSound(const QtSound&) = delete;
    QtSound& operator=(const QtSound&) = delete;

    void Open() override;
    void Play(const std::string& wavPath, bool loop) override;
    void Stop() override;
    void SetGain(double gain) override;

    class Player;

private:
    QThread* thread_ = nullptr;
    Player* player_ = nullptr;  // lives on thread_
};

}  // namespace zindle::platform::qt
