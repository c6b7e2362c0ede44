#pragma once
// Playback through the client's one sound buffer: starting any sound stops the one that
// was playing, the music included, and the music does not come back by itself. Nothing
// starts while the table window is minimised. Every failure is silent.

#include <string>

namespace zindle::client { class Client; }

namespace zindle::media {

// Volume levels in hundredths of a decibel above 30 dB down: 3000 is full volume.
inline constexpr int kFullVolume = 3000;

// The start-up: both switches on, the sound table, the device and the music.
void StartSound(client::Client& c);
// The start-up music that found the table minimised, once the table is up (when sound
// and music are still on); nothing otherwise.
void StartWaitingMusic(client::Client& c);
// Gets the sound device ready for the table window.
void InitSound(client::Client& c);
// Plays the file in a new buffer, once or looping, unless the table is minimised.
void PlaySoundFile(client::Client& c, const std::string& path, bool looping);
// Stops the buffer and rewinds it; nothing when no sound was started.
void StopSound(client::Client& c);
// Level 0..3000: the buffer plays (3000 - level) hundredths of a decibel below full
// volume. Other levels, and no buffer, change nothing.
void SetSoundVolume(client::Client& c, int level);
// Sound 1, looping, at full volume.
void StartMusic(client::Client& c);
// Plays effect `id` (1..8) once at full volume when sound is on. The last effect asked
// for is kept on the client (the state dump shows it).
void PlaySoundId(client::Client& c, int id);
// The table window goes away: the sound stops.
void UnloadSound(client::Client& c);

}  // namespace zindle::media
