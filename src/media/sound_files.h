#pragma once
// The eight sound files by id: the music loop and the seven effects. They lie in the
// folder the lobby's games share, one level above the program's own folder.

#include <array>
#include <string>

namespace zindle::client { class Client; }

namespace zindle::media {

inline constexpr int kSoundCount = 8;
inline constexpr int kMusicSound = 1;  // the background music, played looping

// Paths by sound id, 1..8 (0 unused); empty until the table is built.
using SoundFiles = std::array<std::string, kSoundCount + 1>;

// The path of every sound below the program's folder, in the platform's separators.
void BuildSoundTable(client::Client& c);

}  // namespace zindle::media
