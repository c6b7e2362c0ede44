#pragma once
// The hall of fame: one row per settled hand of this stay at the table with each seat's
// final score, and each seat's total.

#include "platform/window_model.h"

namespace zindle::client {
class Client;
}

namespace zindle::game {

class HeroWindow {
public:
    HeroWindow();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Ctl(const std::string& base, int index = -1) { return window_.At(base, index); }

private:
    platform::Window window_{"Hero"};
};

// Centres the hall of fame on the table and shows it, each seat's latest hand at the top.
void ShowHallOfFame(client::Client& c);

// Empties the hall of fame and the score board and hides both (leaving the table).
void ClearScoreWindows(client::Client& c);

void OnHeroEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::game
