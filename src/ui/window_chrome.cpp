#include "ui/window_chrome.h"

#include <string_view>

#include "client/client.h"
#include "media/background_ids.h"
#include "ui/exit_dialog.h"
#include "ui/hide_game.h"

namespace zindle::ui {

using platform::ControlKind;
using platform::EventKind;
using platform::Geometry;

namespace {

// The frame is designed in twips, 15 to the pixel.
constexpr double kTwips = 15.0;
constexpr double Px(double twips) { return twips / kTwips; }

// The skin's pieces: the corners and edges of a window drawn at 690 x 3,300 twips; the
// edges stretch to the window's size (W x H, in twips).
struct Piece {
    Geometry source;  // in the skin, twips
    // Destination in twips: a fixed part plus a share of the window's width and height.
    double left, leftW;
    double top, topH;
    double width, widthW;
    double height, heightH;
};

constexpr Piece kPieces[kFramePieces] = {
    {{0, 0, 120, 300}, 0, 0, 0, 0, 120, 0, 300, 0},                // top left
    {{120, 0, 120, 300}, 120, 0, 0, 0, -240, 1, 300, 0},           // top edge
    {{570, 0, 120, 300}, -120, 1, 0, 0, 120, 0, 300, 0},           // top right
    {{0, 300, 120, 2880}, 0, 0, 300, 0, 120, 0, -420, 1},          // left edge
    {{570, 300, 120, 2880}, -120, 1, 300, 0, 120, 0, -420, 1},     // right edge
    {{0, 3180, 120, 120}, 0, 0, -120, 1, 120, 0, 120, 0},          // bottom left
    {{120, 3180, 120, 120}, 120, 0, -120, 1, -240, 1, 120, 0},     // bottom edge
    {{570, 3180, 120, 120}, -120, 1, -120, 1, 120, 0, 120, 0},     // bottom right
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
// The title buttons' pictures are 16 pixels square.
constexpr double kTitleButtonSize = 16;

constexpr int kCloseFaces[] = {media::kCloseButton, media::kCloseButtonHover, media::kCloseButtonPressed};
constexpr int kMinimiseFaces[] = {media::kMinimiseButton, media::kMinimiseButtonHover, media::kMinimiseButtonPressed};

void ShowFace(platform::Window& w, const char* button, int holder) {
    w.At(button, 0).SetPicture(w.At(button, holder).Picture());
}

void MinimiseTable(client::Client& c) {
    c.mainForm.Win().SetState(platform::WindowState::Minimised);
    for (const char* name : {"Talk", "huifu", "VosSet"}) HideWindowNamed(c, name);
}

}  // namespace

void AddChromeControls(platform::Window& w) {
    for (int i = 0; i < kFramePieces; ++i) {
        auto& piece = w.Add("Frame", ControlKind::Image, i);
        piece.SetPicture(media::kFrameSkin);
        piece.SetStretch(true);
        const Geometry& s = kPieces[i].source;
        piece.SetPictureSource({Px(s.left), Px(s.top), Px(s.width), Px(s.height)});
        piece.SetVisible(false);
    }
    auto& skin = w.Add("Skin", ControlKind::Picture);
    skin.SetPicture(media::kFrameSkin);
    skin.SetVisible(false);

    auto& icon = w.Add("ImgIcon", ControlKind::Image);
    icon.SetPicture(media::kWindowIcon);
    icon.SetStretch(true);
    icon.SetVisible(false);
    auto& caption = w.Add("lcaption", ControlKind::Label);
    caption.SetCaption(kDesignedCaption);
    caption.SetForeColor(0xFFFFFF);
    caption.SetFontBold(true);
    caption.SetVisible(false);
    // The strip lies over the caption, so the caption drags the window as well.
    auto& strip = w.Add("LbMove", ControlKind::Label);
    strip.SetVisible(false);
    for (int i = 0; i <= kTitlePressed; ++i) {
        for (const char* name : {"ImgClose", "ImgMin"}) {
            auto& b = w.Add(name, ControlKind::Image, i);
            const int* faces = std::string_view(name) == "ImgClose" ? kCloseFaces : kMinimiseFaces;
            b.SetPicture(faces[i == 0 ? 0 : i - 1]);
            b.Resize(kTitleButtonSize, kTitleButtonSize);
            b.SetVisible(false);
        }
    }
}

void PaintFrame(client::Client& c) {
    auto& f = c.mainForm;
    auto& w = f.Win();
    const double width = w.Geom().width * kTwips;
    const double height = w.Geom().height * kTwips;

    // The frame is the window's own surface: behind everything on it.
    for (int i = kFramePieces - 1; i >= 0; --i) {
        const Piece& p = kPieces[i];
        auto& piece = f.Ctl("Frame", i);
        piece.SetGeometry({Px(p.left + p.leftW * width), Px(p.top + p.topH * height),
                           Px(p.width + p.widthW * width), Px(p.height + p.heightH * height)});
        piece.SetVisible(true);
        w.SendToBack(piece);
    }

    auto& icon = f.Ctl("ImgIcon");
    icon.SetGeometry({Px(kIconAt), Px(kIconAt), Px(kIconSize), Px(kIconSize)});
    icon.SetVisible(true);

    const double sx = f.scaleX;
    const double sy = f.scaleY;
    auto& close = f.Ctl("ImgClose", 0);
    const double closeLeft = width - close.Geom().width * kTwips - kCloseRight * sx;
    close.Move(Px(closeLeft), Px(kButtonTop * sy));
    auto& minimise = f.Ctl("ImgMin", 0);
    const double minLeft = closeLeft - minimise.Geom().width * kTwips - kButtonGap * sx;
    minimise.Move(Px(minLeft), Px(kButtonTop * sy));

    auto& strip = f.Ctl("LbMove");
    strip.SetGeometry({Px(kStripLeft * sx), 0, Px(minLeft - kStripLeft * sx),
                       Px(kStripExtra * sy + close.Geom().height * kTwips)});
    auto& caption = f.Ctl("lcaption");
    caption.SetGeometry({Px(kCaptionLeft), Px(kCaptionTop), Px(minLeft - kCaptionLeft), kTitleButtonSize});
    caption.SetForeColor(0xFFFFFF);

    for (auto* ctl : {&caption, &strip, &minimise, &close}) {
        ctl->SetVisible(true);
        w.BringToFront(*ctl);
    }
    ShowFace(w, "ImgClose", kTitleNormal);
    ShowFace(w, "ImgMin", kTitleNormal);
    c.shell.chromeNormal = true;
}

void ChromeNormal(client::Client& c) {
    if (c.shell.chromeNormal) return;
    auto& w = c.mainForm.Win();
    ShowFace(w, "ImgClose", kTitleNormal);
    ShowFace(w, "ImgMin", kTitleNormal);
    c.shell.chromeNormal = true;
}

bool OnChromeEvent(client::Client& c, const platform::ControlEvent& e) {
    auto& w = c.mainForm.Win();
    const std::string& name = e.control;
    if (name == "Frame") {
        // The frame is the window's own surface.
        if (e.kind == EventKind::MouseMove) ChromeNormal(c);
        return true;
    }
    if (name == "LbMove") {
        if (e.kind == EventKind::MouseMove) ChromeNormal(c);
        if (e.kind == EventKind::MouseDown && e.button == 1) {
            HideWindowNamed(c, "Talk");
            HideWindowNamed(c, "huifu");
            w.BeginUserMove();
        }
        return true;
    }
    if (name != "ImgClose" && name != "ImgMin") return false;
    if (e.index != 0) return true;
    const char* button = name == "ImgClose" ? "ImgClose" : "ImgMin";
    switch (e.kind) {
        case EventKind::MouseDown: ShowFace(w, button, kTitlePressed); break;
        case EventKind::MouseUp: ShowFace(w, button, kTitleHover); break;
        case EventKind::MouseMove:
            if (c.shell.chromeNormal) {
                ShowFace(w, button, kTitleHover);
                c.shell.chromeNormal = false;
            }
            break;
        case EventKind::Click:
            if (name == "ImgClose") {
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
