/*
 * Builds the player card: a background, then nine rows, each a caption label taken from kCaptions
 * and a 12 pt value label to its right. AddLines makes the rows as the Label and Inf control
 * arrays after the background exists.
 */
#include "windows/player_card.h"

#include <array>

#include "media/background_ids.h"
#include "windows/tool_window.h"

namespace zindle::windows {

using platform::Control;
using platform::ControlKind;

namespace {

// One caption per row in display order; AddLines indexes this by row up to kPlayerCardLines, so
// the two counts must agree.
constexpr const char* kCaptions[] = {"玩家昵称", "性    别", "所 在 地", "积    分", "信 用 度",
                                     "登录次数", "掉线次数", "胜场次数", "败场次数"};

// Rows start at 600 twips and are 480 apart; for example, row 2 starts at 600 + 960 = 1560 twips.
double RowTop(int i) { return Twips(600 + 480.0 * i); }

}  // namespace

PlayerCard::Lines PlayerCard::AddLines() {
    std::array<Control*, kPlayerCardLines> captions{}, values{};
    for (int i = 0; i < kPlayerCardLines; ++i) {
        auto& caption = window_.Add("Label", ControlKind::Label, i);
        caption.SetGeometry({Twips(360), RowTop(i), Twips(1500), Twips(330)});
        caption.SetCaption(kCaptions[i]);
        auto& value = window_.Add("Inf", ControlKind::Label, i);
        // The value runs from 1920 twips to 60 short of the 3300-twip card edge, a width of 1320
        // twips.
        value.SetGeometry({Twips(1920), RowTop(i), Twips(3300 - 1920 - 60), Twips(330)});
        value.SetFontSize(12);
        captions[static_cast<std::size_t>(i)] = &caption;
        values[static_cast<std::size_t>(i)] = &value;
    }
    return {platform::ControlArray<kPlayerCardLines>(captions), platform::ControlArray<kPlayerCardLines>(values)};
}

PlayerCard::PlayerCard()
    : background(AddToolBackground(window_, Twips(3300), Twips(4965), media::kPlayerCard)), lines_(AddLines()) {}

}  // namespace zindle::windows
