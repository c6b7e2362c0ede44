#pragma once
// An animation from the program's pictures into a GIF player, from the set that suits the
// screen.

#include "media/gif_player.h"
#include "platform/resources.h"
#include "platform/screen.h"

namespace zindle::media {

// Loads picture `id` ("GIF") into the player and sizes the control as for the designed
// picture (LoadAnimatedGIF_Array). Where the screen shows more than one pixel per layout
// pixel it takes the fine picture, at the designed picture's layout size; where the fine
// set lacks it or it does not load, the designed one. On a screen of one pixel per
// layout pixel the fine set is never read: its pictures take four times the memory.
// False when the program has no such picture (the player is left as it was) or the
// designed picture does not load either (the player is left empty).
bool LoadProgramAnimation(GifPlayer& player, const platform::Resources& resources, const platform::Screen& screen,
                          int id);

}  // namespace zindle::media
