/*
 * Chooses which picture set an animation is loaded from, trying the fine set first, but only on
 * dense screens.
 */
#include "media/program_animation.h"

namespace zindle::media {

bool LoadProgramAnimation(GifPlayer& player, const platform::Resources& resources, const platform::Screen& screen,
                          int id) {
    if (screen.PixelRatio() > 1) {
        const auto fine = resources.LoadFine("GIF", id);
        // A fine picture that does not load falls through to the designed picture.
        if (fine && player.LoadAnimatedGIF_Array(*fine, platform::Resources::kFineDensity)) return true;
    }
    const auto designed = resources.Load("GIF", id);
    return designed && player.LoadAnimatedGIF_Array(*designed);
}

}  // namespace zindle::media
