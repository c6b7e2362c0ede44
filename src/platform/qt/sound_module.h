#pragma once
// What the sound module offers the client: one sound buffer played through the audio
// server (PulseAudio, or PipeWire's PulseAudio service). The module is a library of its own
// beside the program, loaded on the first sound the client plays, so the client links none
// of the audio server's libraries, and a client that never plays a sound never loads them.
// Only Qt Core types cross this line.

#include <QString>

namespace zindle::platform::qt {

// Lives on the sound thread and is called only there.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Replaces the buffer with the file, played once or looping, at full volume. A file
    // that is missing or not PCM WAV, or no audio device, leaves the buffer empty.
    virtual void Play(const QString& wavPath, bool loop) = 0;
    // Stops the buffer and rewinds it; nothing when there is none.
    virtual void Stop() = 0;
    // Linear gain of the buffer, 0..1; nothing when there is none.
    virtual void SetGain(double gain) = 0;
};

// The module's one entry point: a player, made on the sound thread, owned by the caller.
using CreateSoundPlayerFn = SoundPlayer* (*)();
inline constexpr char kCreateSoundPlayerSymbol[] = "zindle_create_sound_player";
// The module's file name, beside the program.
inline constexpr char kSoundModuleFile[] = "zindle-sound.so";

}  // namespace zindle::platform::qt
