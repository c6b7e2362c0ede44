#pragma once
// The button bar AnNiu(0..8) under the table: each button's normal and hover pictures,
// its hint, and the actions that belong to the table's shell (hide the game, the score
// windows, the rules page). The start button has its own file; the chat and the sound
// settings wire their buttons' actions themselves.

#include "windows/table_window.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

// The hint each button shows as its tooltip.
inline constexpr const char* kBarHints[windows::kBarButtons] = {
    "发送信息，快捷键为回车键",
    "点击打开聊天窗口",
    "点击开始新一局游戏",
    "游戏的基本设置",
    "最小化窗口，快捷键为F1",
    "可以查看当前牌局详细结果",
    "可以查看本次游戏的所有牌局详细结果",
    "点击这里了解游戏规则",
    "退出游戏",
};

int BarButtonNormalPic(const client::Client& c, int i);
int BarButtonHoverPic(const client::Client& c, int i);

// The mouse over button i: its hover picture and its hint.
void HoverBarButton(client::Client& c, int i);
// The mouse over the table or the bottom bar: every lit button back to normal.
void UnhoverBarButtons(client::Client& c);

// Button 5: the score board of the last hand, or away with it.
void ToggleScoreBoard(client::Client& c);
// Button 6: the hall of fame of this stay, or away with it.
void ToggleHallOfFame(client::Client& c);

}  // namespace zindle::ui
