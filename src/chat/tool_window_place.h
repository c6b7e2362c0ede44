#pragma once
// The chat and quick-phrase windows stand over the lower middle of the table window.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

// Tool windows of the chat are drawn a little see-through.
inline constexpr double kChatWindowOpacity = 235.0 / 255.0;

// Keeps w on top and places it: top at the table's bottom less 1.45 of its height, left
// at the table's left plus the width left over divided by 2.3.
void PlaceToolWindow(client::Client& c, platform::Window& w, bool topMost = true);

// The common set-up of both windows at first use: the size for the scale, the background
// (the small picture below full scale), see-through, no task bar entry.
void SizeToolWindow(client::Client& c, platform::Window& w, platform::Control& background, int picture,
                    int smallPicture);

}  // namespace zindle::chat
