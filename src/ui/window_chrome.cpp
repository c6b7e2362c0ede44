#include "ui/window_chrome.h"

#include "client/client.h"
#include "windows/table_window.h"
#include "ui/exit_dialog.h"

namespace zindle::ui {

using platform::EventKind;
using platform::Geometry;

namespace {

// The frame is designed in twips, 15 to the pixel.
constexpr double kTwips = 15.0;
constexpr double Px(double twips) { return twips / kTwips; }

// Where the frame's pieces go, in twips: a fixed part plus a share of the window's width
// and height (W x H, in twips); the edges stretch to the window's size.
struct Place {
    double left, leftW;
    double top, topH;
    double width, widthW;
    double height, heightH;
};

constexpr Place kPieces[windows::kFramePieces] = {
    {0, 0, 0, 0, 120, 0, 300, 0},            // top left
    {120, 0, 0, 0, -240, 1, 300, 0},         // top edge
    {-120, 1, 0, 0, 120, 0, 300, 0},         // top right
    {0, 0, 300, 0, 120, 0, -420, 1},         // left edge
    {-120, 1, 300, 0, 120, 0, -420, 1},      // right edge
    {0, 0, -120, 1, 120, 0, 120, 0},         // bottom left
    {120, 0, -120, 1, -240, 1, 120, 0},      // bottom edge
    {-120, 1, -120, 1, 120, 0, 120, 0},      // bottom right
};

// Icon at (50, 50) twips, 240 x 240; caption at (300, 25).
constexpr double kIconAt = 50;
constexpr double kIconSize = 240;
constexpr double kCaptionLeft = 300;
constexpr double kCaptionTop = 25;
// Title buttons 25 twips from the top; the close button 70 from the right edge, the
// minimise button 30 left of it; the drag strip from 290 up to the minimise button.
constexpr double kButtonTop = 25;
constexpr double kCloseRight = 70;
constexpr double kButtonGap = 30;
constexpr double kStripLeft = 290;
constexpr double kStripExtra = 50;
// The caption is as high as the title buttons' pictures.
constexpr double kCaptionHeight = 16;

// A title button shows the picture of one of its holders.
void ShowFace(const platform::ControlArray<4>& button, int holder) { button[0].SetPicture(button[holder].Picture()); }

// The zoom button stands where the screen holds a zoom, or where the table runs zoomed
// (the way back to 100 %).
bool OffersZoom(const client::Client& c) {
    return c.plat.screen.ZoomSteps().size() > 1 || c.plat.screen.Zoom() != 1.0;
}

void MinimiseTable(client::Client& c) {
    c.tableWindow.Win().SetState(platform::WindowState::Minimised);
    c.chatWindow.Win().SetVisible(false);
    c.phraseWindow.Win().SetVisible(false);
    c.soundSettings.Win().SetVisible(false);
}

}  // namespace

void PaintFrame(client::Client& c) {
    auto& f = c.tableWindow;
    auto& w = f.Win();
    const double width = w.Geom().width * kTwips;
    const double height = w.Geom().height * kTwips;

    // The frame is the window's own surface: behind everything on it.
    for (int i = windows::kFramePieces - 1; i >= 0; --i) {
        const Place& p = kPieces[i];
        auto& piece = f.frame[i];
        piece.SetGeometry({Px(p.left + p.leftW * width), Px(p.top + p.topH * height),
                           Px(p.width + p.widthW * width), Px(p.height + p.heightH * height)});
        piece.SetVisible(true);
        w.SendToBack(piece);
    }

    auto& icon = f.icon;
    icon.SetGeometry({Px(kIconAt), Px(kIconAt), Px(kIconSize), Px(kIconSize)});
    icon.SetVisible(true);

    const double sx = f.scaleX;
    const double sy = f.scaleY;
    auto& close = f.title.close[0];
    const double closeLeft = width - close.Geom().width * kTwips - kCloseRight * sx;
    close.Move(Px(closeLeft), Px(kButtonTop * sy));
    auto& minimise = f.title.minimise[0];
    const double minLeft = closeLeft - minimise.Geom().width * kTwips - kButtonGap * sx;
    minimise.Move(Px(minLeft), Px(kButtonTop * sy));
    // The zoom button keeps the same gap to the left of minimise; the strip and the
    // caption end at the leftmost title button.
    auto& zoom = f.title.zoom[0];
    double leftmost = minLeft;
    const bool zoomShown = OffersZoom(c);
    if (zoomShown) {
        leftmost = minLeft - zoom.Geom().width * kTwips - kButtonGap * sx;
        zoom.Move(Px(leftmost), Px(kButtonTop * sy));
    }
    zoom.SetVisible(false);

    auto& strip = f.dragStrip;
    strip.SetGeometry({Px(kStripLeft * sx), 0, Px(leftmost - kStripLeft * sx),
                       Px(kStripExtra * sy + close.Geom().height * kTwips)});
    auto& caption = f.captionLabel;
    caption.SetGeometry({Px(kCaptionLeft), Px(kCaptionTop), Px(leftmost - kCaptionLeft), kCaptionHeight});
    caption.SetForeColor(0xFFFFFF);

    for (auto* ctl : {&caption, &strip, &minimise, &close}) {
        ctl->SetVisible(true);
        w.BringToFront(*ctl);
    }
    if (zoomShown) {
        zoom.SetVisible(true);
        w.BringToFront(zoom);
    }
    ShowFace(f.title.close, windows::kTitleNormal);
    ShowFace(f.title.minimise, windows::kTitleNormal);
    ShowFace(f.title.zoom, windows::kTitleNormal);
    c.shell.chromeNormal = true;
}

void ChromeNormal(client::Client& c) {
    if (c.shell.chromeNormal) return;
    ShowFace(c.tableWindow.title.close, windows::kTitleNormal);
    ShowFace(c.tableWindow.title.minimise, windows::kTitleNormal);
    ShowFace(c.tableWindow.title.zoom, windows::kTitleNormal);
    c.shell.chromeNormal = true;
}

bool OnChromeEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& f = c.tableWindow;
    if (f.frame.Contains(e.source)) {
        // The frame is the window's own surface.
        if (e.kind == EventKind::MouseMove) ChromeNormal(c);
        return true;
    }
    if (e.source == &f.dragStrip) {
        if (e.kind == EventKind::MouseMove) ChromeNormal(c);
        if (e.kind == EventKind::MouseDown && e.button == 1) {
            c.chatWindow.Win().SetVisible(false);
            c.phraseWindow.Win().SetVisible(false);
            f.Win().BeginUserMove();
        }
        return true;
    }
    const bool close = f.title.close.Contains(e.source);
    const bool zoom = f.title.zoom.Contains(e.source);
    if (!close && !zoom && !f.title.minimise.Contains(e.source)) return false;
    if (e.index != 0) return true;
    const auto& button = close ? f.title.close : zoom ? f.title.zoom : f.title.minimise;
    switch (e.kind) {
        case EventKind::MouseDown: ShowFace(button, windows::kTitlePressed); break;
        case EventKind::MouseUp: ShowFace(button, windows::kTitleHover); break;
        case EventKind::MouseMove:
            if (c.shell.chromeNormal) {
                ShowFace(button, windows::kTitleHover);
                c.shell.chromeNormal = false;
            }
            break;
        case EventKind::Click:
            // A zoom click is the session's: it chooses the zoom before the frame sees it.
            if (zoom) break;
            if (close) {
                ToggleExitDialog(c);
            } else {
                MinimiseTable(c);
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace zindle::ui
