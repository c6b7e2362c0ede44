#pragma once
// The generator's non-picture outputs and the contact sheet.

#include "art.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zindle::assetgen {

struct SoundFile {
    std::string folder;  // "music" or "zindle", below the shared common folder
    std::string name;
    std::vector<std::uint8_t> bytes;  // a whole WAV file: 16-bit PCM, mono
};

// The eight sound files of the game: the music loop and the seven effects.
std::vector<SoundFile> MakeSounds();

// chat.ini with its two phrase lists, in code page 936 with CRLF line ends.
// Throws when a phrase holds a character the code page cannot write.
std::string MakeChatIni();

// The application icon: the scalable SVG, and the same shapes painted at `pixels` square.
std::string MakeIconSvg();
QImage MakeIcon(int pixels);

// Every picture as the GIF reader sees it, with its id and name, on one sheet.
QImage MakeContactSheet(const std::map<int, Picture>& pictures,
                        const std::map<int, std::vector<std::uint8_t>>& gifs);

}  // namespace zindle::assetgen
