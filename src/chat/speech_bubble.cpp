#include "chat/speech_bubble.h"

#include <algorithm>

#include "chat/bubble_region.h"
#include "chat/window_alpha.h"
#include "client/client.h"
#include "media/background_ids.h"
#include "media/picture_loader.h"

namespace zindle::chat {

using platform::ControlKind;

namespace {

// Twips, 15 to the pixel, as the placements are designed.
constexpr double Twips(double t) { return t / 15.0; }

constexpr int kPictures[] = {media::kSpeechBubbleSeat0, media::kSpeechBubbleSeat1, media::kSpeechBubbleSeat2};
// The pictures' designed sizes: a window that cannot be shaped keeps these.
constexpr platform::Geometry kDesignedSize[] = {
    {0, 0, 174, 92}, {0, 0, 208, 104}, {0, 0, 208, 104}};
// Where the phrase stands in each seat's bubble (twips).
struct LabelPlace {
    double left;
    double top;
};
constexpr LabelPlace kLabelPlaces[] = {{260, 190}, {510, 665}, {430, 705}};
constexpr double kLabelWidth = 140;   // 2100 twips
constexpr double kLabelHeight = 50;   // 750 twips
constexpr double kLabelFontPt = 10.5;
constexpr const char* kBlankPhrase = "  ";

// Seat 0 stands over the own portrait, seats 1 and 2 under the other two portraits.
constexpr double kSeat0Left = 1500;
constexpr double kSeat0Top = 8550;
constexpr double kSeat1Left = 1050;
constexpr double kSeat2Left = 11175;
constexpr double kSideShift = 400;
constexpr double kPortraitBand = 0.11;  // of the table picture's height
constexpr double kUnderPortrait = 80;

const platform::Geometry& Table(client::Client& c) { return c.tableWindow.Win().Geom(); }

// The top of the bubbles of seats 1 and 2: under the portraits of the top bar, and below
// the two seats' score plates, which stand there during a hand and which a bubble must
// not cover.
constexpr double kUnderPlate = 2;
double SideTop(client::Client& c) {
    const platform::Geometry& pic = c.tableWindow.tablePicture.Geom();
    const double underPortrait = pic.top + kPortraitBand * pic.height + Twips(kUnderPortrait) * c.tableWindow.scaleY;
    double underPlates = 0;
    for (int seat = 1; seat <= 2; ++seat) {
        const auto& plate = c.tableWindow.scorePlates[seat];
        const auto at = plate.AbsoluteGeometry();
        underPlates = std::max(underPlates, at.top + plate.Geom().height + kUnderPlate * c.tableWindow.scaleY);
    }
    return Table(c).top + std::max(underPortrait, underPlates);
}

void MoveWindow(platform::Window& w, double left, double top) {
    platform::Geometry g = w.Geom();
    g.left = left;
    g.top = top;
    w.SetGeometry(g);
}

}  // namespace

SpeechBubble::SpeechBubble(int seat, platform::TimerFactory& timers)
    : seat_(seat), window_("speak" + std::to_string(seat)), tmrFadeIn_(timers.CreateTimer()) {
    window_.SetCaption(kBubbleCaption);
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    // A phrase of another seat must not take the keyboard from the chat box.
    window_.SetTakesFocus(false);
    window_.SetGeometry(kDesignedSize[seat]);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    background_ = &back;
    back.SetGeometry({0, 0, 0, 0});
    auto& label = window_.Add("labPhrase", ControlKind::Label);
    phrase_ = &label;
    label.SetGeometry({0, 0, kLabelWidth, kLabelHeight});
    label.SetFontSize(kLabelFontPt);
    label.SetForeColor(platform::kBlack);
    tmrFadeIn_->SetInterval(kFadeTickMs);
}

bool ShapeBubbleWindow(client::Client& c, SpeechBubble& b, int s, std::int64_t key) {
    if (b.open) return false;
    b.open = true;
    auto& w = b.Win();
    w.SetVisible(false);
    // A new window starts transparent, so that it does not flash at full strength before
    // the first tick of its fade.
    SetWindowAlpha(w, 0);
    auto& back = b.Background();
    back.SetPicture(kPictures[s]);
    platform::Geometry size = kDesignedSize[s];
    w.ClearShape();
    if (const auto gif = c.plat.resources.Load("GIF", kPictures[s])) {
        if (const auto picture = media::DecodeStill(*gif)) {
            size.width = picture->width;
            size.height = picture->height;
            std::optional<std::uint32_t> keyColour;
            // A key given as 0x00RRGGBB names an opaque colour of the decoded picture.
            if (key >= 1) keyColour = 0xFF000000u | (static_cast<std::uint32_t>(key) & 0xFFFFFFu);
            w.SetShape(BubbleRegion(*picture, keyColour));
        }
    }
    platform::Geometry g = w.Geom();
    g.width = size.width;
    g.height = size.height;
    w.SetGeometry(g);
    back.SetGeometry({0, 0, size.width, size.height});
    return true;
}

void EnsureBubble(client::Client& c, int s) {
    if (s < 0 || s > 2) return;
    auto& b = c.speakBoxes[static_cast<std::size_t>(s)];
    if (!ShapeBubbleWindow(c, b, s, 0)) return;
    auto& w = b.Win();
    b.Phrase().SetCaption(kBlankPhrase);
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    const double width = w.Geom().width;
    // Out of view until ShowMe places it.
    switch (s) {
        case 0: MoveWindow(w, -width, Table(c).top + Twips(kSeat0Top) * sy); break;
        case 1: MoveWindow(w, -width - Twips(kSideShift) * sy, SideTop(c)); break;
        default: MoveWindow(w, Table(c).left + Twips(kSeat2Left) * sx - Twips(kSideShift) * sy, SideTop(c)); break;
    }
    const LabelPlace& at = kLabelPlaces[s];
    b.Phrase().Move(Twips(at.left) * sx, Twips(at.top) * sy);
    w.SetTopMost(true);
    w.SetVisible(true);
}

void ShowMe(client::Client& c, SpeechBubble& b, int seat, const std::string& phrase, const Fade& f) {
    auto& w = b.Win();
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    switch (seat) {
        case 0: MoveWindow(w, Table(c).left + Twips(kSeat0Left) * sx, Table(c).top + Twips(kSeat0Top) * sy); break;
        case 1: MoveWindow(w, Table(c).left + Twips(kSeat1Left - kSideShift) * sx, SideTop(c)); break;
        case 2: MoveWindow(w, Table(c).left + Twips(kSeat2Left - kSideShift) * sx, SideTop(c)); break;
        default: break;
    }
    b.fade = f;
    b.Phrase().SetCaption(phrase);
    b.FadeTimer().Start();
    b.fadeLevel = 0;
}

void FadeTick(client::Client& c, int s) {
    if (s < 0 || s > 2) return;
    auto& b = c.speakBoxes[static_cast<std::size_t>(s)];
    auto& w = b.Win();
    // The settings' bubble switch turned off while this one showed: it goes at once, as
    // a table brought back does, and only a phrase after the switch is on again shows.
    if (!c.thirdSwitch) {
        b.FadeTimer().Stop();
        SetWindowAlpha(w, 0);
        w.SetVisible(false);
        c.NoteChange();
        return;
    }
    b.fadeLevel += b.fade.fadeIn;
    if (b.fadeLevel < b.fade.perc) SetWindowAlpha(w, b.fadeLevel);
    if (b.fadeLevel <= b.fade.perc + b.fade.showTime) return;  // fading in or holding
    b.fade.perc -= b.fade.fadeOut;
    SetWindowAlpha(w, b.fade.perc);  // the last step, below 0, is refused
    if (b.fade.perc > 1) return;
    b.FadeTimer().Stop();
    b.Phrase().SetCaption("");
    MoveWindow(w, -2 * w.Geom().width, w.Geom().top);
    c.NoteChange();
}

void BubblesFollowTableWindow(client::Client& c, platform::WindowState state) {
    for (auto& b : c.speakBoxes) {
        if (!b.open) continue;
        auto& w = b.Win();
        if (state == platform::WindowState::Minimised) {
            w.SetVisible(false);
            continue;
        }
        b.FadeTimer().Stop();
        SetWindowAlpha(w, 0);
        w.SetVisible(false);
        w.SetTopMost(true);
    }
}

void CloseBubbles(client::Client& c) {
    for (auto& b : c.speakBoxes) {
        if (!b.open) continue;
        b.FadeTimer().Stop();
        b.open = false;
        b.fadeLevel = 0;
        b.fade = Fade{};
        auto& w = b.Win();
        w.SetVisible(false);
        w.ClearShape();
        b.Phrase().SetCaption("");
    }
}

}  // namespace zindle::chat
