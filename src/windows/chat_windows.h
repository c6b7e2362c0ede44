#pragma once
// The chat's two tool windows over the lower middle of the table, both designed 4950 x
// 2550 twips with a strip across the top that closes them: the chat window (Talk) with
// the chat history, and the quick-phrase window (huifu) with its two lists of phrases in
// the same place, one shown at a time.

#include <array>

#include "platform/window_model.h"

namespace zindle::windows {

inline constexpr double kChatToolWidth = 330;
inline constexpr double kChatToolHeight = 170;
inline constexpr platform::Rgb kChatListBack = 0x1685A9;
// The history and the phrase lists at the full scale, below the strip that closes the
// window (its close mark is drawn at the strip's right end).
inline constexpr platform::Geometry kHistoryPlace{8, 20, 312, 144};
// 10.5 pt: a wrapped line of 39 half-width units fits the list beside its scroll bar.
inline constexpr double kHistoryFontPt = 10.5;
inline constexpr platform::Geometry kPhraseListPlace{8, 20, 312, 144};
inline constexpr double kPhraseListFontPt = 14.25;
inline constexpr const char* kPhraseHint = "双击后发送你想说的话";

class ChatWindow {
public:
    ChatWindow();
    ChatWindow(const ChatWindow&) = delete;
    ChatWindow& operator=(const ChatWindow&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"Talk"};

public:
    platform::Control& background;  // Picture
    platform::Control& closeStrip;  // Label1
    platform::Control& history;     // Text1
};

class PhraseWindow {
public:
    PhraseWindow();
    PhraseWindow(const PhraseWindow&) = delete;
    PhraseWindow& operator=(const PhraseWindow&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    // List 1 or 2.
    platform::Control& List(int n) const { return n == 1 ? list1 : list2; }

private:
    platform::Window window_{"huifu"};

public:
    platform::Control& background;  // Picture
    platform::Control& closeStrip;  // Label1
    platform::Control& list1;       // List1
    platform::Control& list2;       // List2
};

}  // namespace zindle::windows
