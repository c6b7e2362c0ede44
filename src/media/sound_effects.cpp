#include "media/sound_effects.h"

#include <cmath>

#include "client/client.h"
#include "media/sound_files.h"

namespace zindle::media {

namespace {

// A level of 0 is 30 dB down: gain = 10^((level - 3000) / 2000).
constexpr double kHundredthsPerDecade = 2000.0;

bool TableMinimised(const client::Client& c) {
    return c.tableWindow.Win().State() == platform::WindowState::Minimised;
}

}  // namespace

void StartSound(client::Client& c) {
    c.musicOn = true;
    c.soundOn = true;
    BuildSoundTable(c);
    InitSound(c);
    StopSound(c);
    // The table starts minimised while the client connects, and nothing plays while it is
    // minimised: the opening music waits for the table to come up.
    if (TableMinimised(c)) {
        c.startMusicWaiting = true;
        return;
    }
    StartMusic(c);
}

void StartWaitingMusic(client::Client& c) {
    if (!c.startMusicWaiting || TableMinimised(c)) return;
    c.startMusicWaiting = false;
    if (c.soundOn && c.musicOn) StartMusic(c);
}

void InitSound(client::Client& c) { c.plat.sound.Open(); }

void PlaySoundFile(client::Client& c, const std::string& path, bool looping) {
    if (TableMinimised(c)) return;
    c.plat.sound.Play(path, looping);
    c.soundBuffer = true;
}

void StopSound(client::Client& c) {
    if (!c.soundBuffer) return;
    c.plat.sound.Stop();
}

void SetSoundVolume(client::Client& c, int level) {
    if (level < 0 || level > kFullVolume || !c.soundBuffer) return;
    c.plat.sound.SetGain(std::pow(10.0, (level - kFullVolume) / kHundredthsPerDecade));
}

void StartMusic(client::Client& c) {
    PlaySoundFile(c, c.soundFiles[kMusicSound], true);
    SetSoundVolume(c, kFullVolume);
}

void PlaySoundId(client::Client& c, int id) {
    if (!c.soundOn || id < 1 || id > kSoundCount) return;
    c.lastSoundId = id;
    PlaySoundFile(c, c.soundFiles[static_cast<std::size_t>(id)], false);
    SetSoundVolume(c, kFullVolume);
}

void UnloadSound(client::Client& c) {
    if (c.soundOn) StopSound(c);
}

}  // namespace zindle::media
