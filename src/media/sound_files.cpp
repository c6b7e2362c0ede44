#include "media/sound_files.h"

#include <filesystem>

#include "client/client.h"

namespace zindle::media {

namespace {

struct SoundFile {
    const char* folder;  // below the shared common folder
    const char* name;
};

// By sound id 1..8.
constexpr SoundFile kSoundFiles[kSoundCount] = {
    {"music", "majiang.wav"},   // 1 the music loop
    {"zindle", "caizhong.wav"},  // 2 a tile call hits
    {"zindle", "caihu.wav"},     // 3 a win call hits
    {"zindle", "caicuo.wav"},    // 4 a call misses
    {"zindle", "bucai.wav"},     // 5 a seat passes
    {"zindle", "qiehuan.wav"},   // 6 an operation button
    {"zindle", "xuanpai.wav"},   // 7 a tile button
    {"music", "tishi.wav"},      // 8 the turn's last seconds
};

}  // namespace

void BuildSoundTable(client::Client& c) {
    // Joined as text; the file system resolves the two dots when the file is opened.
    const std::filesystem::path folder = c.plat.program.Folder();
    for (int id = 1; id <= kSoundCount; ++id) {
        const SoundFile& f = kSoundFiles[id - 1];
        c.soundFiles[static_cast<std::size_t>(id)] = (folder / ".." / "common" / f.folder / f.name).string();
    }
}

}  // namespace zindle::media
