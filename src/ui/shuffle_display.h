#pragma once
// The seat-change display: a picture and a caption whose dots grow while the server
// shuffles the seats between hands.

#include <array>

namespace zindle::client { class Client; }

namespace zindle::ui {

// The captions of the seat-change display, shown in turn.
inline constexpr std::array<const char*, 4> kShuffleTexts = {
    "正在随机换座中..", "正在随机换座中...", "正在随机换座中....", "正在随机换座中.....",
};

// The next caption, on every tick of TimerShuffle.
void ShuffleTick(client::Client& c);
// Takes the seat-change display off the table.
void HideShuffleDisplay(client::Client& c);

}  // namespace zindle::ui
