#include "ui/table_layout.h"

#include <algorithm>
#include <cmath>

#include "client/client.h"
#include "media/picture_ids.h"
#include "media/sound_effects.h"
#include "net/lobby_window.h"
#include "ui/window_chrome.h"
#include "windows/table_window.h"

namespace zindle::ui {

namespace {

using platform::Control;

struct Scaler {
    double sx;
    double sy;
    // Designed left, top, width, height times the factors.
    void Place(Control& c, double l, double t, double w, double h) const { c.SetGeometry({l * sx, t * sy, w * sx, h * sy}); }
    void Move(Control& c, double l, double t) const { c.Move(l * sx, t * sy); }
};

// The table fits the screen's available area in one of three ways, tried in this order:
// the designed table with its painted frame, the designed table alone, the small table.
// Both scale factors always come from the same choice, so the table is never stretched
// more one way than the other.
constexpr double kDesignedWidth = 1024;
constexpr double kDesignedHeight = 768;
constexpr double kSmallWidth = kDesignedWidth * kSmallScale;   // 800
constexpr double kSmallHeight = kDesignedHeight * kSmallScale;  // 600
// The frame is 8 pixels at the sides and bottom and 20 at the top (the title strip).
constexpr double kFrameSide = 8;
constexpr double kFrameTop = 20;
constexpr double kFrameBottom = 8;

struct Fit {
    platform::Geometry window;  // on the screen
    platform::Geometry table;   // in the window
    double scale;
    bool framed;
};

// A window smaller than the area stands in its middle.
double Centre(int areaStart, int areaSize, double size) {
    return areaStart + std::max(0.0, std::floor((areaSize - size) / 2));
}

Fit FitTable(const platform::ScreenArea& a) {
    const double framedWidth = kDesignedWidth + 2 * kFrameSide;
    const double framedHeight = kDesignedHeight + kFrameTop + kFrameBottom;
    Fit fit{};
    if (a.width >= framedWidth && a.height >= framedHeight) {
        fit = {{0, 0, framedWidth, framedHeight}, {kFrameSide, kFrameTop, kDesignedWidth, kDesignedHeight}, 1.0, true};
    } else if (a.width >= kDesignedWidth && a.height >= kDesignedHeight) {
        fit = {{0, 0, kDesignedWidth, kDesignedHeight}, {0, 0, kDesignedWidth, kDesignedHeight}, 1.0, false};
    } else {
        // A screen smaller still gets the small table cut to its size.
        const double w = std::min<double>(a.width, kSmallWidth);
        const double h = std::min<double>(a.height, kSmallHeight);
        fit = {{0, 0, w, h}, {0, 0, w, h}, kSmallScale, false};
    }
    fit.window.left = Centre(a.left, a.width, fit.window.width);
    fit.window.top = Centre(a.top, a.height, fit.window.height);
    return fit;
}

Scaler ScalerOf(const client::Client& c) { return {c.tableWindow.scaleX, c.tableWindow.scaleY}; }

void Front(client::Client& c, Control& ctl) { c.tableWindow.Win().BringToFront(ctl); }

}  // namespace

void SizeWindow(client::Client& c) {
    auto& f = c.tableWindow;
    auto& win = f.Win();
    auto& pic1 = f.tablePicture;
    const Fit fit = FitTable(c.plat.screen.AvailableArea());
    const platform::Geometry& table = fit.table;
    c.shell.framed = fit.framed;
    win.SetGeometry(fit.window);
    pic1.SetGeometry(table);

    const bool small = fit.scale < 1;
    f.scaleX = f.scaleY = fit.scale;
    const Scaler s = ScalerOf(c);

    auto& top = f.topBar;
    auto& bottom = f.bottomBar;
    if (small) {
        pic1.SetPicture(0);
        pic1.SetPicture(f.smallTablePicture.Picture());
        win.SendToBack(pic1);
        f.strip[0].SetFontSize(8);
        f.strip[1].SetFontSize(8);
        top.Resize(800, 96 * s.sy);
        top.SetStretch(true);
        bottom.Resize(800, 117 * s.sy);
        bottom.SetStretch(true);
    }
    // The bar was drawn to hang 2 designed pixels below the table; its foot stays on the
    // table instead, so no part of it lies outside the window.
    bottom.Move(0, std::min(table.height - bottom.Geom().height + 2 * s.sy, table.height - bottom.Geom().height));
    top.Move(0, 0);

    s.Move(f.handTray, 40, 180);
    s.Move(f.callTray, 40, 300);
    auto& clock = f.clock;
    s.Move(clock, 864, 299);
    f.countdown.Move(clock.Geom().left + 30 * s.sx, clock.Geom().top + 50 * s.sy);

    if (c.shell.framed) PaintFrame(c);
}

void InitTableControls(client::Client& c) {
    auto& f = c.tableWindow;
    const Scaler s = ScalerOf(c);
    const double sx = s.sx;

    // Portraits are drawn at the large size and shrink into the smaller frames.
    for (int i = 0; i < 3; ++i) f.portraits[i].SetStretch(true);
    auto& tou0 = f.portraits[0];
    s.Place(tou0, 10, 668, 85, 90);
    Front(c, tou0);
    const double touLeft[] = {0, 262, 693};
    for (int i = 1; i <= 2; ++i) {
        auto& tou = f.portraits[i];
        s.Place(tou, touLeft[i], 15, 70, 62);
        tou.SetVisible(true);
        Front(c, tou);
    }

    auto buttonPic = [&](int i) { return media::ButtonPic(i < 3 ? 2 * i : 2 * i + 2, sx); };
    s.Place(f.bar[0], 571, 732, 50, 30);
    s.Place(f.bar[1], 648, 699, 60, 30);
    for (int i = 2; i <= 8; ++i) {
        auto& b = f.bar[i];
        const auto& row = f.bar[i < 5 ? 1 : 5].Geom();
        const double left = i == 5 ? f.bar[1].Geom().left : f.bar[i - 1].Geom().left + 70 * sx;
        const double topPos = i == 5 ? f.bar[1].Geom().top + 32 * s.sy : row.top;
        b.SetGeometry({left, topPos, 60 * sx, 30 * s.sy});
    }
    for (int i = 0; i <= 8; ++i) {
        auto& b = f.bar[i];
        b.SetPicture(buttonPic(i));
        if (i >= 1) {
            b.SetVisible(true);
            Front(c, b);
        }
    }

    auto& ok0 = f.readyMarks[0];
    s.Move(ok0, 460, 620);
    ok0.SetVisible(false);
    s.Move(f.readyMarks[1], 60, 280);
    s.Move(f.readyMarks[2], 900, 280);
    f.readyMarks[1].SetVisible(false);
    f.readyMarks[2].SetVisible(false);

    auto& bank = f.storeButton;
    s.Move(bank, 699, 658);
    if (sx < 1) bank.Resize(bank.Geom().width * sx, bank.Geom().height * s.sy);
    bank.SetVisible(true);
    Front(c, bank);

    // Every button starts released; the start button counts as pressed until the
    // table lets a hand start.
    c.buttonLocked.fill(false);
    c.buttonLocked[windows::kStartButton] = true;

    for (int i = 0; i < 3; ++i) {
        for (auto* labels : {&f.nicks, &f.coins, &f.levels}) {
            auto& label = (*labels)[i];
            label.SetVisible(true);
            Front(c, label);
        }
        if (sx < 1) {
            // The name shrinks with its coins and level: one size for the seat's three lines.
            f.nicks[i].SetFontSize(8);
            f.coins[i].SetFontSize(8);
            f.levels[i].SetFontSize(8);
        }
    }
    c.shell.g_bTimeLimit = true;
    PlaceSeatLabels(c);
}

void PlaceSeatLabels(client::Client& c) {
    auto& f = c.tableWindow;
    const Scaler s = ScalerOf(c);
    struct SeatLabels {
        double nidL, nidT, cashL, cashT, levelL, levelT;
    };
    constexpr SeatLabels kSeats[] = {
        {181, 700, 181, 724, 181, 744},
        {84, 17, 84, 42, 84, 65},
        {852, 17, 852, 42, 852, 65},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& p = kSeats[i];
        s.Move(f.nicks[i], p.nidL, p.nidT);
        s.Move(f.coins[i], p.cashL, p.cashT);
        s.Move(f.levels[i], p.levelL, p.levelT);
    }
    s.Move(f.location, 760, 668);
    s.Place(f.phraseButton1, 640, 659, 57, 13);
    s.Place(f.phraseButton2, 640, 675, 57, 13);
    auto& back = f.locationPlate;
    s.Place(back, 632, 654, 394, 39);
    back.SetStretch(true);
    for (auto* ctl : {&back, &f.location, &f.phraseButton1, &f.phraseButton2}) Front(c, *ctl);
}

namespace {

// The turn marker, the turn panel and the six turn buttons on it.
void LayoutTurnPanel(client::Client& c, const Scaler& s) {
    auto& f = c.tableWindow;
    const double sx = s.sx;
    const double sy = s.sy;
    auto& marker = f.turnMarker;
    marker.Resize(316 * sx, 67 * sy);
    marker.SetVisible(false);
    auto& operBack = f.turnPanel;
    s.Place(operBack, 780, 430, 200, 54);
    operBack.SetVisible(false);
    auto& operBar = f.turnPanelBar;
    s.Place(operBar, 824, 444, 113, 25);
    operBar.SetVisible(false);

    const auto& ob = operBack.Geom();
    const auto& bar = operBar.Geom();
    f.operations[0].SetGeometry({ob.left + 2 * sx, ob.top + 16 * sy, 42 * sx, 22 * sy});
    f.operations[1].SetGeometry({ob.left + 155 * sx, ob.top + 16 * sy, 42 * sx, 22 * sy});
    f.operations[2].SetGeometry({bar.left, bar.top - 5 * sy, 37 * sx, 38 * sy});
    const auto& op2 = f.operations[2].Geom();
    f.operations[3].SetGeometry({op2.left + 76 * sx, op2.top, 37 * sx, 38 * sy});
    for (int i = 4; i <= 5; ++i) {
        const double above = f.operations[i - 1].Geom().height;
        f.operations[i].SetGeometry({820 * sx, 500 * sy + 1.35 * (i - 4) * above, 120 * sx, 51 * sy});
    }
}

// The score plates of the three seats and their labels, in front of the tray.
void LayoutScorePlates(client::Client& c, const Scaler& s) {
    auto& f = c.tableWindow;
    const double sx = s.sx;
    const double sy = s.sy;
    for (int i = 1; i <= 2; ++i) {
        auto& plate = f.scorePlates[i];
        plate.SetGeometry({f.portraits[i].Geom().left + 5 * sx, 95 * sy, 316 * sx, 67 * sy});
        plate.SetPicture(146);
        plate.SetVisible(false);
    }
    f.scorePlates[1].Move(12 * sx, f.scorePlates[1].Geom().top);
    auto& plate0 = f.scorePlates[0];
    plate0.SetGeometry({12 * sx, f.wealthBadge.Geom().top + 80 * sy, 125 * sx, 100 * sy});
    plate0.SetPicture(148);
    plate0.SetVisible(false);

    for (int i = 0; i < 3; ++i) {
        const auto& plate = f.scorePlates[i].Geom();
        auto& label = f.scoreLabels[i];
        const double left = plate.left + (i == 0 ? 25 : 12) * sx;
        const double top = plate.top + (i == 0 ? 55 * sy : plate.height / 4);
        label.SetGeometry({left, top, 273 * sx, 33 * sy});
        label.SetCaption(i == 0 ? "0" : "得分：0");
        label.SetVisible(false);
        Front(c, label);
    }
    for (int i = 0; i < 9; ++i) Front(c, f.trayTiles[i]);
}

// The hidden hand and the 27 tile buttons.
void LayoutTiles(client::Client& c, const Scaler& s) {
    auto& f = c.tableWindow;
    const double sx = s.sx;
    const double sy = s.sy;
    const double caiWidth = 50 * sx;
    for (int i = 0; i < 13; ++i) {
        auto& tile = f.hiddenHand[i];
        tile.SetGeometry({70 * sx + i * (20 * sx + caiWidth), 190 * sy, caiWidth, 77 * sy});
        tile.SetVisible(false);
        Front(c, tile);
    }

    for (int i = 0; i < 27; ++i) {
        auto& button = f.tileButtons[i];
        const int first = i / 9 * 9;
        const double x0 = i < 9 ? 370 : i < 18 ? 580 : 160;
        const double w = 51 * sx;
        const double h = 79 * sy;
        button.SetGeometry({x0 * sx + (i % 3) * (10 * sx + w), 400 * sy + ((i - first) / 3) * (8 * sy + h), w, h});
        button.SetPicture(media::TilePic(media::TileButtonSlot(i)));
        button.SetVisible(false);
        Front(c, button);
    }
}

// The status strip, the chat window button with its arrows and the chat box.
void LayoutChatRow(client::Client& c, const Scaler& s) {
    auto& f = c.tableWindow;
    const double sx = s.sx;
    const double sy = s.sy;
    for (int i = 0; i < 2; ++i) {
        auto& strip = f.strip[i];
        const double height = sx < 1 ? (26 * sy + 4) / 2 : 13;
        const double top = i == 0 ? (sx < 1 ? 696 * sy - 2 * sy : 696)
                                  : f.strip[0].Geom().top + f.strip[0].Geom().height;
        strip.SetGeometry({312 * sx, top, 281 * sx, height});
        strip.SetVisible(true);
    }

    s.Place(f.chatWindowButton, 594, 694, 25, 33);
    // The arrows beside it keep their designed place on the table, at its scale.
    for (int i = 0; i < 2; ++i) s.Move(f.chatArrows[i], 567, 694);
    Front(c, f.chatArrows[0]);
    Front(c, f.chatArrows[1]);
    Front(c, f.chatWindowButton);

    s.Place(f.chatBox, 312, 732, 250, 33);
    f.chatBox.SetVisible(true);
}

// The welcome picture and banner with their web panels, and the wealth badge.
void LayoutPanelsAndBadge(client::Client& c, const Scaler& s) {
    auto& f = c.tableWindow;
    const double sx = s.sx;
    const double sy = s.sy;
    auto& bird = f.welcomePicture;
    s.Place(bird, 936, 680, 82, 80);
    bird.SetVisible(true);
    Front(c, bird);
    auto& web1 = f.welcomePanel;
    web1.SetGeometry({bird.Geom().left + 2 * sx, bird.Geom().top + 2 * sy, 82 * sx, 80 * sy});
    web1.SetVisible(false);

    auto& ad = f.bannerPicture;
    ad.SetGeometry({360 * sx, 8 * sx, 300 * sx, 75 * sy});
    Front(c, ad);
    f.bannerPanel.SetGeometry({ad.Geom().left, ad.Geom().top, 300 * sx, 75 * sy});
    f.shufflePanel.SetVisible(false);

    auto& badge = f.wealthBadge;
    s.Move(badge, 15, 450);
    badge.SetVisible(false);
    Front(c, badge);
    auto& wealth = f.wealthLabel;
    wealth.Move(badge.Geom().left + (sx < 1 ? 45 : 40) * sx, badge.Geom().top + 12 * sy);
    wealth.SetFontSize(18);
    wealth.SetVisible(false);
    Front(c, wealth);
}

}  // namespace

void LayoutTable(client::Client& c) {
    auto& f = c.tableWindow;
    const Scaler s = ScalerOf(c);
    const double sx = s.sx;

    LayoutTurnPanel(c, s);
    LayoutScorePlates(c, s);
    LayoutTiles(c, s);
    LayoutChatRow(c, s);
    LayoutPanelsAndBadge(c, s);

    for (int i = 0; i < 6; ++i) {
        auto& op = f.operations[i];
        op.SetPicture(media::OperationPic(i < 3 ? 2 * i : i == 3 ? 4 : 3 * i - 6));
        op.SetEnabled(false);
        op.SetVisible(false);
    }

    for (int i = 0; i < 3; ++i) c.tableState.wealthMutiple[static_cast<std::size_t>(i)] = 0;
    c.tableState.strWealthMutiple.clear();

    // On the small table the pictures are drawn for the full scale: a control the layout
    // shrank shows its whole picture shrunk with it, not its top-left corner.
    if (sx < 1) {
        for (platform::Control* ctl : f.Win().Stacking()) {
            const bool picture = ctl->Kind() == platform::ControlKind::Picture ||
                                 ctl->Kind() == platform::ControlKind::Image;
            const bool sized = ctl->Geom().width > 0 && ctl->Geom().height > 0;
            if (picture && sized && ctl != &f.tablePicture && ctl != &f.smallTablePicture) ctl->SetStretch(true);
        }
    }
    KeepOnTable(c);
}

void KeepOnTable(client::Client& c) {
    auto& f = c.tableWindow;
    const auto& w = f.Win().Geom();
    for (platform::Control* ctl : f.Win().Stacking()) {
        const auto& g = ctl->Geom();
        if (!ctl->Visible() || g.width <= 0 || g.height <= 0 || ctl->Kind() == platform::ControlKind::WebView) continue;
        const auto at = ctl->AbsoluteGeometry();
        const double width = std::min(g.width, w.width - at.left);
        const double height = std::min(g.height, w.height - at.top);
        if (width > 0 && height > 0 && (width < g.width || height < g.height)) ctl->Resize(width, height);
    }
}

void OnTableWindowState(client::Client& c, platform::WindowState state) {
    if (state == platform::WindowState::Minimised) {
        media::StopSound(c);
        return;
    }
    // Restored, by the player or by the code (the table filled): in front of everything.
    c.tableWindow.Win().RaiseWindow();
    net::MinimiseLobby(c);
    c.countdowns.turnReload = 20;
    c.shell.hideMode = false;
    c.shell.hotKeyHidden = false;
    media::StartWaitingMusic(c);
}

}  // namespace zindle::ui
