#pragma once

#include <string>

#include "platform/sound.h"

class QObject;
class QThread;

namespace zindle::platform::qt {

class SoundPlayer;

// The buffer plays on a thread of its own: the calls here only post the order there and
// return, so neither reading a file nor a slow audio server ever holds up the window's
// thread. The player lives in the sound module (the audio server's client library),
// loaded on that thread by the first Play. Without the module, an audio device or
// a PCM WAV file, nothing is heard and nothing is said.
class QtSound final : public Sound {
public:
    // `modulePath`: the sound module's file; empty for the one beside the program.
    explicit QtSound(std::string modulePath = {});
    ~QtSound() override;
    QtSound(const QtSound&) = delete;
    QtSound& operator=(const QtSound&) = delete;

    void Open() override;
    void Play(const std::string& wavPath, bool loop) override;
    void Stop() override;
    void SetGain(double gain) override;

private:
    // Runs on the sound thread: the module loaded and the player made, once.
    SoundPlayer* PlayerOnThread();

    std::string modulePath_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;    // lives on thread_: the orders run there
    SoundPlayer* player_ = nullptr;  // made and used on thread_ only
    bool moduleTried_ = false;       // touched on thread_ only
};

}  // namespace zindle::platform::qt
