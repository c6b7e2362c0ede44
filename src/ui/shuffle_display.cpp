#include "ui/shuffle_display.h"

#include "client/client.h"

namespace zindle::ui {

void HideShuffleDisplay(client::Client& c) {
    c.tableWindow.shuffleText.SetVisible(false);
    c.tableWindow.shufflePlate.SetVisible(false);
    // The shuffle page goes with the plate it stands under: left up, it would cover the
    // tile buttons of the next hand.
    c.tableWindow.shufflePanel.SetVisible(false);
    c.countdowns.shuffleShowing = false;
    // The dots only move while the display shows; left running, the timer would wake the
    // program three times a second for good.
    c.shuffleTimer->Stop();
}

void ShuffleTick(client::Client& c) {
    auto& cd = c.countdowns;
    const auto step = static_cast<std::size_t>(cd.shuffleStep % 4);
    c.tableWindow.shuffleText.SetCaption(kShuffleTexts[step]);
    cd.shuffleStep = (cd.shuffleStep + 1) % 4;
}

}  // namespace zindle::ui
