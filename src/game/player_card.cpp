#include "game/player_card.h"

#include <cmath>

#include "client/client.h"
#include "game/number_text.h"
#include "media/background_ids.h"
#include "game/score_window.h"

namespace zindle::game {

using platform::ControlKind;

namespace {

constexpr const char* kCaptions[] = {"玩家昵称", "性    别", "所 在 地", "积    分", "信 用 度",
                                     "登录次数", "掉线次数", "胜场次数", "败场次数"};
constexpr int kLines = 9;

double RowTop(int i) { return Twips(600 + 480.0 * i); }

}  // namespace

PlayerCard::PlayerCard() {
    SetUpToolWindow(window_, Twips(3300), Twips(4965), media::kPlayerCard);
    for (int i = 0; i < kLines; ++i) {
        auto& caption = window_.Add("Label", ControlKind::Label, i);
        caption.SetGeometry({Twips(360), RowTop(i), Twips(1500), Twips(330)});
        caption.SetCaption(kCaptions[i]);
        auto& value = window_.Add("Inf", ControlKind::Label, i);
        value.SetGeometry({Twips(1920), RowTop(i), Twips(3300 - 1920 - 60), Twips(330)});
        value.SetFontSize(12);
    }
}

void ShowPlayerCard(client::Client& c, int s) {
    if (s < 0 || s > 2) return;
    auto& card = c.Information.Win();
    const game::DetailRec& d = c.data.Detail[static_cast<std::size_t>(s)];
    if (card.Visible() || d.unick.empty()) return;

    // Positions as the table window sees them, in twips, then back to pixels.
    const platform::Geometry table = c.mainForm.Win().Geom();
    const platform::Geometry pic = c.mainForm.Ctl("Pic1").Geom();
    const double scaleX = c.mainForm.scaleX;
    const double tLeft = table.left * 15, tTop = table.top * 15, tWidth = table.width * 15, tHeight = table.height * 15;
    const double pLeft = pic.left * 15, pTop = pic.top * 15;
    double left = pLeft + tLeft;
    double top = tTop + pTop + 0.11 * tHeight;
    if (s == 0) {
        top = tTop + pTop + (scaleX < 1 ? 0.3 : 0.42) * tHeight;
    } else if (s == 2) {
        const auto twoThirds = static_cast<long long>(std::llround(2 * tWidth)) / 3;
        left += static_cast<double>(twoThirds) + (scaleX == 1 ? 1800 : scaleX * 900);
    }
    platform::Geometry g = card.Geom();
    g.left = left / 15;
    g.top = top / 15;
    card.SetGeometry(g);

    const std::string values[kLines] = {
        d.unick,
        d.usex != 0 ? "男" : "女",
        d.uarea,
        game::DecimalText(d.uscore),
        game::DecimalText(d.ucredit),
        std::to_string(d.ulogin),
        std::to_string(d.udrop),
        std::to_string(d.uwin),
        std::to_string(d.ufail),
    };
    for (int i = 0; i < kLines; ++i) c.Information.Ctl("Inf", i).SetCaption(values[i]);
    card.SetVisible(true);
}

}  // namespace zindle::game
