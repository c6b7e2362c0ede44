#pragma once
// Sound effects by id (1..8), gated by the sound switch.

namespace zindle::client { class Client; }

namespace zindle::media {

inline constexpr int kSoundCount = 8;

// Plays effect `id` when sound is on. The last effect asked for is kept on the client
// (the state dump shows it).
void PlaySoundId(client::Client& c, int id);

}  // namespace zindle::media
