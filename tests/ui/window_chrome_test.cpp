// The painted frame of the table window on screens larger than the table: where its pieces
// and title elements go, and how the title buttons and the drag strip answer the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/background_ids.h"
#include "support/client_fixture.h"
#include "ui/window_chrome.h"
#include "window_input.h"

namespace zindle::testing {
namespace {

using platform::EventKind;
using platform::Geometry;
using platform::WindowState;

// Converts twips to pixels at 15 twips per pixel, the unit the painted frame is specified in
// below. Chrome starts a client on a chosen screen and checks the frame painted around the table
// on a 1280 x 1024 screen: eight skin pieces around Pic1, the icon, the caption, the drag strip
// and the title buttons. Further tests send Send and Click events to the title buttons and the
// strip, checking their picture changes, the exit dialog, whether the zoom button appears,
// minimising without touching the lobby and dragging by the left button only. Another checks that
// tables filling a 1024 x 768 or 800 x 600 screen show no frame.
constexpr double kTwip = 1.0 / 15;

void ExpectGeometry(const Geometry& got, const Geometry& want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, 1e-9) << what;
    EXPECT_NEAR(got.top, want.top, 1e-9) << what;
    EXPECT_NEAR(got.width, want.width, 1e-9) << what;
    EXPECT_NEAR(got.height, want.height, 1e-9) << what;
}

class Chrome : public ClientFixture {
protected:
    // The screen size is set before Start, since the frame decision is made at startup.
    void StartOn(int width, int height) {
        fake.screen.size = {width, height};
        Start();
    }
    platform::Window& Table() { return c().tableWindow.Win(); }
    platform::Control& Ctl(const std::string& base, int index = -1) { return c().tableWindow.Win().At(base, index); }
};

TEST_F(Chrome, TheFrameIsPaintedFromTheSkinAroundTheTableOnALargeScreen) {
    StartOn(1280, 1024);
    ASSERT_TRUE(c().shell.framed);
    // The window is 15,600 x 11,940 twips; the skin's pieces in twips, source -> destination.
    struct Piece {
        Geometry source;
        Geometry place;
    };
    // The window's 15,600 x 11,940 twips are 1040 x 796 px, the same framed size the layout tests
    // expect.
    const Piece pieces[] = {
        {{0, 0, 120, 300}, {0, 0, 120, 300}},
        {{120, 0, 120, 300}, {120, 0, 15360, 300}},
        {{570, 0, 120, 300}, {15480, 0, 120, 300}},
        {{0, 300, 120, 2880}, {0, 300, 120, 11520}},
        {{570, 300, 120, 2880}, {15480, 300, 120, 11520}},
        {{0, 3180, 120, 120}, {0, 11820, 120, 120}},
        {{120, 3180, 120, 120}, {120, 11820, 15360, 120}},
        {{570, 3180, 120, 120}, {15480, 11820, 120, 120}},
    };
    const auto twips = [](const Geometry& g) {
        return Geometry{g.left * kTwip, g.top * kTwip, g.width * kTwip, g.height * kTwip};
    };
    const auto& win = Table();
    // pieces holds one row for each frame index, in the order of the Frame controls.
    for (int i = 0; i < windows::kFramePieces; ++i) {
        const auto& piece = Ctl("Frame", i);
        const std::string what = "Frame(" + std::to_string(i) + ")";
        EXPECT_TRUE(piece.Visible()) << what;
        EXPECT_EQ(piece.Picture(), media::kFrameSkin) << what;
        EXPECT_TRUE(piece.Stretch()) << what;
        ExpectGeometry(piece.PictureSource(), twips(pieces[i].source), what + " source");
        ExpectGeometry(piece.Geom(), twips(pieces[i].place), what);
        // Each piece must sit under Pic1 in the stacking order.
        EXPECT_LT(win.StackIndex(piece), win.StackIndex(Ctl("Pic1"))) << what << " lies under the table";
    }

    // Title elements: icon at (50, 50) 240 x 240; the close button's right edge 70 twips
    // inside the right edge, the minimise button 30 twips left of it, both 25 from the top.
    ExpectGeometry(Ctl("ImgIcon").Geom(), {50 * kTwip, 50 * kTwip, 16, 16}, "icon");
    EXPECT_EQ(Ctl("ImgIcon").Picture(), media::kWindowIcon);
    const auto& close = Ctl("ImgClose", 0).Geom();
    EXPECT_NEAR(win.Geom().width - (close.left + close.width), 70 * kTwip, 1e-9);
    EXPECT_NEAR(close.top, 25 * kTwip, 1e-9);
    const auto& minimise = Ctl("ImgMin", 0).Geom();
    EXPECT_NEAR(close.left - (minimise.left + minimise.width), 30 * kTwip, 1e-9);
    EXPECT_NEAR(minimise.top, 25 * kTwip, 1e-9);
    // The strip runs from 290 twips to the minimise button's left edge and is 50 twips plus the
    // 16-px icon tall.
    ExpectGeometry(Ctl("LbMove").Geom(), {290 * kTwip, 0, minimise.left - 290 * kTwip, 50 * kTwip + 16}, "drag strip");
    EXPECT_EQ(Ctl("lcaption").Caption(), "Kestrin");
    // 0xFFFFFF is white in RGB.
    EXPECT_EQ(Ctl("lcaption").ForeColor(), 0xFFFFFFu);
    EXPECT_NEAR(Ctl("lcaption").Geom().left, 300 * kTwip, 1e-9);
    EXPECT_EQ(Ctl("ImgClose", 0).Picture(), media::kCloseButton);
    EXPECT_EQ(Ctl("ImgMin", 0).Picture(), media::kMinimiseButton);
    for (const char* name : {"ImgIcon", "lcaption", "LbMove"}) EXPECT_TRUE(Ctl(name).Visible()) << name;
    for (const char* name : {"ImgClose", "ImgMin"}) {
        EXPECT_TRUE(Ctl(name, 0).Visible());
        EXPECT_GT(win.StackIndex(Ctl(name, 0)), win.StackIndex(Ctl("LbMove"))) << name << " in front";
        // Holders 1 to 3 of each button stay hidden; only index 0 is shown.
        for (int holder = 1; holder <= 3; ++holder) EXPECT_FALSE(Ctl(name, holder).Visible());
    }
    EXPECT_FALSE(Ctl("Skin").Visible());
}

TEST_F(Chrome, NoFrameWhereTheTableFillsTheScreen) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}}) {
        // The old client is destroyed before a new one is built on the same fake bundle, so each
        // screen size starts fresh.
        client.reset();
        client = std::make_unique<client::Client>(fake.bundle);
        StartOn(w, h);
        for (const char* name : {"ImgIcon", "lcaption", "LbMove"}) EXPECT_FALSE(Ctl(name).Visible()) << name << w;
        for (int i = 0; i < windows::kFramePieces; ++i) EXPECT_FALSE(Ctl("Frame", i).Visible()) << w;
        EXPECT_FALSE(Ctl("ImgClose", 0).Visible()) << w;
        EXPECT_FALSE(Ctl("ImgMin", 0).Visible()) << w;
    }
}

TEST_F(Chrome, TitleButtonsGoPressedThenHoverThenNormalAndTheCloseButtonAsksToLeave) {
    StartOn(1280, 1024);
    auto& close = Ctl("ImgClose", 0);
    // Hovering lights the button and clears chromeNormal, which the later move over the frame sets
    // again.
    Send(Table(), EventKind::MouseMove, "ImgClose", 0);
    EXPECT_EQ(close.Picture(), media::kCloseButtonHover);
    EXPECT_FALSE(c().shell.chromeNormal);
    Send(Table(), EventKind::MouseDown, "ImgClose", 0);
    EXPECT_EQ(close.Picture(), media::kCloseButtonPressed);
    Send(Table(), EventKind::MouseUp, "ImgClose", 0);
    // Releasing goes back to the hover picture, not the normal one, because the mouse is still
    // over the button.
    EXPECT_EQ(close.Picture(), media::kCloseButtonHover);
    EXPECT_FALSE(c().exitDialog.Win().Visible());
    Send(Table(), EventKind::Click, "ImgClose", 0);
    EXPECT_TRUE(c().exitDialog.Win().Visible());

    // Over to the minimise button while the close button is still lit: it stays as it is
    // until the mouse crosses the window or the strip.
    Send(Table(), EventKind::MouseMove, "ImgMin", 0);
    // The minimise button stays unlit while the close button is still lit, until the mouse crosses
    // the frame or the strip.
    EXPECT_EQ(Ctl("ImgMin", 0).Picture(), media::kMinimiseButton);
    Send(Table(), EventKind::MouseMove, "Frame", 1);
    EXPECT_EQ(close.Picture(), media::kCloseButton);
    EXPECT_TRUE(c().shell.chromeNormal);
    Send(Table(), EventKind::MouseMove, "ImgMin", 0);
    EXPECT_EQ(Ctl("ImgMin", 0).Picture(), media::kMinimiseButtonHover);
    Send(Table(), EventKind::MouseMove, "LbMove");
    EXPECT_EQ(Ctl("ImgMin", 0).Picture(), media::kMinimiseButton);

    // Clicking close while the dialog is up puts it away, unlike the desktop close request in the
    // last test, which keeps it up.
    Click(Table(), "ImgClose", 0);
    EXPECT_FALSE(c().exitDialog.Win().Visible()) << "a second click puts the dialog away";
}

// Where the screen holds a zoom (or the table runs zoomed), the zoom button stands 30
// twips left of minimise and the drag strip and the caption end at it; elsewhere it is
// away and the strip reaches the minimise button.
TEST_F(Chrome, TheZoomButtonStandsBesideMinimiseWhereTheScreenHoldsAZoom) {
    // steps are the zoom levels the screen holds and zoom is the current one; the rows show the
    // button for extra steps or for a zoom of 1.5, and hide it for a single 1.0.
    const struct {
        const char* name;
        std::vector<double> steps;
        double zoom;
        bool shown;
    } cases[] = {{"no zoom fits", {1.0}, 1.0, false},
                 {"zooms fit", {1.0, 1.25, 1.5}, 1.0, true},
                 {"running zoomed", {1.0}, 1.5, true}};
    for (const auto& k : cases) {
        client.reset();
        client = std::make_unique<client::Client>(fake.bundle);
        // These are set before StartOn, since the title layout is built at startup.
        fake.screen.steps = k.steps;
        fake.screen.zoom = k.zoom;
        StartOn(1280, 1024);
        const auto& zoom = Ctl("ImgZoom", 0);
        const auto& minimise = Ctl("ImgMin", 0).Geom();
        EXPECT_EQ(zoom.Visible(), k.shown) << k.name;
        // Where the zoom button shows, it marks the strip's end; otherwise the strip reaches the
        // minimise button.
        const double stripEnd = k.shown ? zoom.Geom().left : minimise.left;
        if (k.shown) {
            EXPECT_NEAR(minimise.left - (zoom.Geom().left + zoom.Geom().width), 30 * kTwip, 1e-9) << k.name;
            EXPECT_NEAR(zoom.Geom().top, minimise.top, 1e-9) << k.name;
            EXPECT_EQ(zoom.Picture(), media::kZoomButton) << k.name;
        }
        const auto& strip = Ctl("LbMove").Geom();
        EXPECT_NEAR(strip.left + strip.width, stripEnd, 1e-9) << k.name;
        const auto& caption = Ctl("lcaption").Geom();
        EXPECT_NEAR(caption.left + caption.width, stripEnd, 1e-9) << k.name;
    }
}

TEST_F(Chrome, TheZoomButtonLightsAndPressesLikeTheOtherTitleButtons) {
    fake.screen.steps = {1.0, 1.25};
    StartOn(1280, 1024);
    auto& zoom = Ctl("ImgZoom", 0);
    Send(Table(), EventKind::MouseMove, "ImgZoom", 0);
    EXPECT_EQ(zoom.Picture(), media::kZoomButtonHover);
    Send(Table(), EventKind::MouseDown, "ImgZoom", 0);
    EXPECT_EQ(zoom.Picture(), media::kZoomButtonPressed);
    Send(Table(), EventKind::MouseUp, "ImgZoom", 0);
    EXPECT_EQ(zoom.Picture(), media::kZoomButtonHover);
    Send(Table(), EventKind::MouseMove, "LbMove");
    EXPECT_EQ(zoom.Picture(), media::kZoomButton);
}

TEST_F(Chrome, TheMinimiseButtonMinimisesTheTableOnly) {
    StartOn(1280, 1024);
    fake.lobby.posted.clear();
    Click(Table(), "ImgMin", 0);
    EXPECT_EQ(Table().State(), WindowState::Minimised);
    // Unlike F1, which hides the game, this posts nothing to the lobby and leaves hideMode off.
    EXPECT_TRUE(fake.lobby.posted.empty()) << "the lobby stays as it is";
    EXPECT_FALSE(c().shell.hideMode);
}

TEST_F(Chrome, OnlyTheLeftButtonDragsTheWindowByItsStrip) {
    StartOn(1280, 1024);
    const auto before = Table().MoveRequests();
    // The trailing argument is the mouse button: 2 must not ask the window to move, while 1 must
    // add exactly one move request.
    Send(Table(), EventKind::MouseDown, "LbMove", -1, 2);
    EXPECT_EQ(Table().MoveRequests(), before);
    Send(Table(), EventKind::MouseDown, "LbMove", -1, 1);
    EXPECT_EQ(Table().MoveRequests(), before + 1);
}

TEST_F(Chrome, TheDesktopsCloseKeyAsksAsTheCloseButtonDoes) {
    StartOn(1280, 1024);
    // The desktop's close request opens the same exit dialog as the close button, and ended stays
    // false afterwards.
    Table().CloseRequestedByUser();
    EXPECT_TRUE(c().exitDialog.Win().Visible());
    Table().CloseRequestedByUser();
    EXPECT_TRUE(c().exitDialog.Win().Visible()) << "asking again keeps the question up";
    EXPECT_FALSE(c().ended);
}

}  // namespace
}  // namespace zindle::testing
