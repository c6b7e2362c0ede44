/*
 * Places and fills the player card for one seat. The table window's and table picture's pixel
 * positions are multiplied by 15 into twips. The card's corner is computed there per seat and
 * divided back by 15. The nine caption lines are filled from that seat's Detail record.
 */
#include "game/player_card.h"

#include <cmath>

#include "client/client.h"
#include "game/number_text.h"
#include "windows/player_card.h"

namespace zindle::game {

void ShowPlayerCard(client::Client& c, int s) {
    if (s < 0 || s > 2) return;
    auto& card = c.playerCard.Win();
    const game::DetailRec& d = c.tableState.Detail[static_cast<std::size_t>(s)];
    if (card.Visible() || d.unick.empty()) return;

    // Positions as the table window sees them, in twips, then back to pixels.
    const platform::Geometry table = c.tableWindow.Win().Geom();
    const platform::Geometry pic = c.tableWindow.tablePicture.Geom();
    const double scaleX = c.tableWindow.scaleX;
    const double tLeft = table.left * 15, tTop = table.top * 15, tWidth = table.width * 15, tHeight = table.height * 15;
    const double pLeft = pic.left * 15, pTop = pic.top * 15;
    double left = pLeft + tLeft;
    double top = tTop + pTop + 0.11 * tHeight;
    // Seat 0 sits lower, 30% of the table's height down when scaled below 1 and 42% otherwise;
    // seat 1 keeps 11%, and seat 2 moves right.
    if (s == 0) {
        top = tTop + pTop + (scaleX < 1 ? 0.3 : 0.42) * tHeight;
    } else if (s == 2) {
        // Two thirds of the width is rounded to whole twips first: a 1000-pixel table is 15000
        // twips, 30000 / 3 = 10000, then plus 1800 at scale 1.
        const auto twoThirds = static_cast<long long>(std::llround(2 * tWidth)) / 3;
        left += static_cast<double>(twoThirds) + (scaleX == 1 ? 1800 : scaleX * 900);
    }
    platform::Geometry g = card.Geom();
    g.left = left / 15;
    g.top = top / 15;
    card.SetGeometry(g);

    const std::string values[windows::kPlayerCardLines] = {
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
    for (int i = 0; i < windows::kPlayerCardLines; ++i) c.playerCard.values[i].SetCaption(values[i]);
    card.SetVisible(true);
}

}  // namespace zindle::game
