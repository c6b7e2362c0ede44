#include "media/sound_effects.h"

#include "client/client.h"

namespace zindle::media {

void PlaySoundId(client::Client& c, int id) {
    if (!c.soundOn || id < 1 || id > kSoundCount) return;
    c.lastSoundId = id;
}

}  // namespace zindle::media
