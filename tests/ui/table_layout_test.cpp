// The table's size, scale factors and control places at both scales.
#include <gtest/gtest.h>

#include "support/client_fixture.h"
#include "session/startup.h"
#include "ui/table_layout.h"

namespace zindle::testing {
namespace {

using platform::Geometry;

// Layout tests start a client on a faked screen and read back the scale factors, the framed flag
// and control geometry. WindowSize runs one ScreenCase per screen size and compares the window and
// the table picture Pic1. ShownControls reuses the same rows to check that every visible control
// lies inside the window and that the bottom bar ends on the table's edge. ControlPlaces compares
// chosen controls at scale 1 with those of a second client on an 800 x 600 screen. The remaining
// tests check pictures, fonts and stacking, and how window state changes drive the lobby, the
// countdowns and the music.
struct ScreenCase {
    int width;
    int height;
    double scale;
    bool framed;
    Geometry window;
    Geometry table;
};

class WindowSize : public ClientFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowSize, FollowsTheScreen) {
    const auto& p = GetParam();
    // The screen size is set before Start, since the layout is chosen from it at startup.
    fake.screen.size = {p.width, p.height};
    Start();
    const auto& w = c().tableWindow.Win().Geom();
    const auto& t = c().tableWindow.Win().At("Pic1").Geom();
    // An exact compare works because 0.78125 is 25/32, which a double holds exactly, and equals
    // 800 / 1024.
    EXPECT_EQ(c().tableWindow.scaleX, p.scale);
    EXPECT_EQ(c().tableWindow.scaleY, p.scale);
    EXPECT_EQ(c().shell.framed, p.framed);
    // The values are wrapped in arrays so a failure prints all four together.
    EXPECT_EQ((std::array{w.left, w.top, w.width, w.height}),
              (std::array{p.window.left, p.window.top, p.window.width, p.window.height}));
    EXPECT_EQ((std::array{t.left, t.top, t.width, t.height}),
              (std::array{p.table.left, p.table.top, p.table.width, p.table.height}));
}

// Frame: 120 twips (8 px) at the sides, 300 twips (20 px) on top, 120 twips at the bottom.
// The framed designed table where it fits, else the designed table alone, else the small
// one; a window smaller than the screen stands in its middle.
const ScreenCase kScreens[] = {ScreenCase{1024, 768, 1.0, false, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
                                           ScreenCase{1280, 1024, 1.0, true, {120, 114, 1040, 796}, {8, 20, 1024, 768}},
                                           ScreenCase{800, 600, 0.78125, false, {0, 0, 800, 600}, {0, 0, 800, 600}},
                                           // Laptops: 1920 x 1080 at 150 %, 1366 x 768.
                                           ScreenCase{1280, 720, 0.78125, false, {240, 60, 800, 600}, {0, 0, 800, 600}},
                                           ScreenCase{1366, 768, 1.0, false, {171, 0, 1024, 768}, {0, 0, 1024, 768}},
                                           ScreenCase{1040, 795, 1.0, false, {8, 13, 1024, 768}, {0, 0, 1024, 768}},
                                           ScreenCase{1920, 1080, 1.0, true, {440, 142, 1040, 796}, {8, 20, 1024, 768}},
                                           ScreenCase{2560, 1440, 1.0, true, {760, 322, 1040, 796}, {8, 20, 1024, 768}}};
// Worked examples from the rows: on 1280 x 1024 the framed window is 1024 + 16 = 1040 by 768 + 20
// + 8 = 796, centred at ((1280 - 1040) / 2, (1024 - 796) / 2) = (120, 114). On 1040 x 795 the
// frame needs 796 rows, so the bare table stands at 8 and (795 - 768) / 2 = 13.5, expected as 13.
// On 1280 x 720 even 768 rows do not fit, so the 800 x 600 table stands at (240, 60).
INSTANTIATE_TEST_SUITE_P(Screens, WindowSize, ::testing::ValuesIn(kScreens));
// Smaller than the small table: cut to the screen.
INSTANTIATE_TEST_SUITE_P(Tiny, WindowSize,
                         ::testing::Values(ScreenCase{640, 480, 0.78125, false, {0, 0, 640, 480}, {0, 0, 640, 480}}));

// The desktop's panels take part of the screen: the table fits what is left.
TEST_F(ClientFixture, TheTableFitsTheAreaTheDesktopLeaves) {
    fake.screen.size = {1024, 768};
    fake.screen.available = {0, 28, 1024, 740};
    Start();
    const auto& w = c().tableWindow.Win().Geom();
    EXPECT_EQ(c().tableWindow.scaleX, 0.78125);
    EXPECT_EQ(c().tableWindow.scaleY, 0.78125);
    // 768 rows do not fit the 740 available, so the small table is used: left (1024 - 800) / 2 =
    // 112, top 28 + (740 - 600) / 2 = 98.
    EXPECT_EQ((std::array{w.left, w.top, w.width, w.height}), (std::array{112.0, 98.0, 800.0, 600.0}));
}

// Every shown control of the table lies inside the window, at every screen, and the
// bottom bar ends on the table's bottom edge.
class ShownControls : public WindowSize {};

TEST_P(ShownControls, LieInsideTheWindow) {
    const auto& p = GetParam();
    fake.screen.size = {p.width, p.height};
    Start();
    auto& win = c().tableWindow.Win();
    const auto& w = win.Geom();
    EXPECT_GE(w.left, 0);
    EXPECT_GE(w.top, 0);
    EXPECT_LE(w.left + w.width, p.width);
    EXPECT_LE(w.top + w.height, p.height);
    for (const platform::Control* ctl : win.Stacking()) {
        const auto& g = ctl->Geom();
        // Hidden and zero-sized controls are skipped, since they take no room.
        if (!ctl->Visible() || g.width <= 0 || g.height <= 0) continue;
        // The absolute geometry adds the table's offset, so on framed screens controls are
        // measured in window coordinates.
        const auto at = ctl->AbsoluteGeometry();
        EXPECT_GE(at.left, 0) << ctl->Name();
        EXPECT_GE(at.top, 0) << ctl->Name();
        // The 1e-9 slack absorbs rounding in the scaled doubles.
        EXPECT_LE(at.left + g.width, w.width + 1e-9) << ctl->Name();
        EXPECT_LE(at.top + g.height, w.height + 1e-9) << ctl->Name();
    }
    const auto& bar = win.At("imgDilan").Geom();
    // p.table.height is 768, 600 or, on the tiny screen, 480, so the bar has to reach the bottom
    // of whichever table is in use.
    EXPECT_NEAR(bar.top + bar.height, p.table.height, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Screens, ShownControls, ::testing::ValuesIn(kScreens));

struct Place {
    const char* base;
    int index;
    Geometry at1;      // at scale 1
    Geometry atSmall;  // at scale 0.78125
};

class ControlPlaces : public ClientFixture, public ::testing::WithParamInterface<Place> {};

void ExpectNear(const Geometry& got, const Geometry& want, const std::string& what) {
    EXPECT_NEAR(got.left, want.left, 1e-9) << what;
    EXPECT_NEAR(got.top, want.top, 1e-9) << what;
    EXPECT_NEAR(got.width, want.width, 1e-9) << what;
    EXPECT_NEAR(got.height, want.height, 1e-9) << what;
}

TEST_P(ControlPlaces, AtBothScales) {
    const auto& p = GetParam();
    Start();
    ExpectNear(c().tableWindow.Win().At(p.base, p.index).Geom(), p.at1, "scale 1");
    // The fixture's client is torn down so that a second client, with its own FakePlatform, can
    // run startup on an 800 x 600 screen.
    ClientFixture::TearDown();

    FakePlatform small;
    small.lobby.title = "Lobby T";
    small.screen.size = {800, 600};
    client::Client smallClient(small.bundle);
    // The small client runs the same session::RunStartup with kSampleLine, wrapped in
    // client::RunEvent.
    client::RunEvent(smallClient, [&] { session::RunStartup(smallClient, kSampleLine); });
    ExpectNear(smallClient.tableWindow.Win().At(p.base, p.index).Geom(), p.atSmall, "scale 0.78125");
}

// This is the small scale, 800 / 1024; the small-scale places below are written as designed values
// times k.
constexpr double k = 0.78125;
// Most rows scale every designed value by k, and the exceptions are spelled out. Nid 2 is clipped
// to end at 800, giving a width of 800 - 852k = 800 - 665.625 = 134.375, with its height of 20
// left unscaled. imgLocation likewise gets 800 - 493.75 = 306.25. Sysmsg 1 gets half of 26k + 4,
// that is 12.15625, as its height. LabFen 0 keeps 450 unscaled in its top, and lbwealth keeps 70 x
// 30 and uses 45 instead of 40 in its left.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPlaces,
    ::testing::Values(
        Place{"Tou", 0, {10, 668, 85, 90}, {10 * k, 668 * k, 85 * k, 90 * k}},
        Place{"Tou", 2, {693, 15, 70, 62}, {693 * k, 15 * k, 70 * k, 62 * k}},
        Place{"AnNiu", 4, {648 + 210, 699, 60, 30}, {(648 + 210) * k, 699 * k, 60 * k, 30 * k}},
        Place{"AnNiu", 8, {648 + 210, 731, 60, 30}, {(648 + 210) * k, 699 * k + 32 * k, 60 * k, 30 * k}},
        // Labels and plates that the designed places let run past the window end at its edge.
        Place{"Nid", 2, {852, 17, 160, 20}, {852 * k, 17 * k, 800 - 852 * k, 20}},
        Place{"imgLocation", -1, {632, 654, 1024 - 632, 39}, {632 * k, 654 * k, 800 - 632 * k, 39 * k}},
        // Tile grid: the second column of the bamboo grid's first row.
        Place{"MJ_Oper", 4, {370 + 61, 400 + 87, 51, 79}, {370 * k + (10 * k + 51 * k), 400 * k + (8 * k + 79 * k), 51 * k, 79 * k}},
        Place{"MJ_Oper", 26, {160 + 122, 400 + 174, 51, 79}, {160 * k + 2 * (61 * k), 400 * k + 2 * (87 * k), 51 * k, 79 * k}},
        Place{"Operation", 5, {820, 500 + 1.35 * 51, 120, 51}, {820 * k, 500 * k + 1.35 * 51 * k, 120 * k, 51 * k}},
        Place{"Operation", 1, {780 + 155, 430 + 16, 42, 22}, {780 * k + 155 * k, 430 * k + 16 * k, 42 * k, 22 * k}},
        Place{"MJ_Cai", 12, {70 + 12 * 70, 190, 50, 77}, {70 * k + 12 * (20 * k + 50 * k), 190 * k, 50 * k, 77 * k}},
        Place{"Sysmsg", 1, {312, 709, 281, 13}, {312 * k, 696 * k - 2 * k + (26 * k + 4) / 2, 281 * k, (26 * k + 4) / 2}},
        Place{"LabFen", 0, {12 + 25, 450 + 80 + 55, 273, 33}, {12 * k + 25 * k, 450 + 80 * k + 55 * k, 273 * k, 33 * k}},
        Place{"imgDefen", 2, {693 + 5, 95, 316, 67}, {693 * k + 5 * k, 95 * k, 316 * k, 67 * k}},
        Place{"imgAd2", -1, {360, 8, 300, 75}, {360 * k, 8 * k, 300 * k, 75 * k}},
        Place{"lbwealth", -1, {15 + 40, 450 + 12, 70, 30}, {15 * k + 45 * k, 450 * k + 12 * k, 70, 30}}),
    [](const ::testing::TestParamInfo<Place>& p) {
        // This gives names such as MJ_Oper4, and the bare base for index -1, so imgAd2 stays
        // imgAd2.
        return std::string(p.param.base) + (p.param.index >= 0 ? std::to_string(p.param.index) : "");
    });

TEST_F(ClientFixture, LayoutSetsPicturesVisibilityAndStacking) {
    Start();
    auto& f = c().tableWindow;
    EXPECT_EQ(f.Win().At("AnNiu", 3).Picture(), 109);   // entry 8
    EXPECT_EQ(f.Win().At("MJ_Oper", 0).Picture(), 212);  // slot 11
    EXPECT_EQ(f.Win().At("Operation", 4).Picture(), 136);
    EXPECT_EQ(f.Win().At("Operation", 5).Picture(), 139);
    EXPECT_FALSE(f.Win().At("Operation", 0).Enabled());
    EXPECT_FALSE(f.Win().At("MJ_Oper", 0).Visible());
    EXPECT_TRUE(f.Win().At("Bank").Visible());
    EXPECT_EQ(f.Win().At("LabFen", 1).Caption(), "得分：0");
    // Layout leaves the start button locked.
    EXPECT_TRUE(c().buttonLocked[windows::kStartButton]);
    // The location group ends up above the seat labels, in its own order.
    auto& win = f.Win();
    EXPECT_LT(win.StackIndex(f.Win().At("imgLocation")), win.StackIndex(f.Win().At("Location")));
    EXPECT_GT(win.StackIndex(f.Win().At("Location")), win.StackIndex(f.Win().At("Nid", 0)));
    // Controls on the table move with it when the window is framed.
    EXPECT_EQ(f.Win().At("Tou", 0).AbsoluteGeometry().left, f.Win().At("Tou", 0).Geom().left + f.Win().At("Pic1").Geom().left);
}

TEST_F(ClientFixture, SmallScreenUsesSmallButtonPicturesAndFonts) {
    fake.screen.size = {800, 600};
    Start();
    auto& f = c().tableWindow;
    EXPECT_EQ(f.Win().At("AnNiu", 1).Picture(), 381);  // entry 2 at the small scale
    EXPECT_EQ(f.Win().At("AnNiu", 0).Picture(), 101);
    EXPECT_EQ(f.Win().At("Sysmsg", 0).FontSize(), 8);
    EXPECT_EQ(f.Win().At("Level", 0).FontSize(), 8);
    // Each of the three seats' name labels takes the 8-point size too.
    for (int seat = 0; seat < 3; ++seat) EXPECT_EQ(f.Win().At("Nid", seat).FontSize(), 8) << "as its coins and level";
    EXPECT_EQ(f.Win().At("imgDilan").Geom().width, 800);
    // Full-scale pictures shrink with their controls instead of being cut.
    for (const char* name : {"MJ_Oper", "MJ_Cai", "MJ_Image", "Operation"}) EXPECT_TRUE(f.Win().At(name, 3).Stretch()) << name;
    EXPECT_TRUE(f.Win().At("backHu").Stretch());
    // Only the scaled pictures stretch; Pic1 does not.
    EXPECT_FALSE(f.Win().At("Pic1").Stretch());
}

// Start leaves the table minimised with no sound. A restore with hideMode set posts kMinimise to
// the lobby, sets turnReload to 20, clears hideMode and starts the start-up music looping.
// Minimising then stops the music once, and a later restore does not play it again.
TEST_F(ClientFixture, RestoringTheTableMinimisesTheLobbyAndStartsTheMusicThatWaited) {
    Start();
    auto& win = c().tableWindow.Win();
    ASSERT_EQ(win.State(), platform::WindowState::Minimised);
    EXPECT_TRUE(fake.sound.played.empty()) << "nothing plays while the table is minimised";
    fake.lobby.posted.clear();
    c().shell.hideMode = true;
    win.SetState(platform::WindowState::Normal);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kMinimise});
    EXPECT_EQ(c().countdowns.turnReload, 20);
    EXPECT_FALSE(c().shell.hideMode);
    ASSERT_EQ(fake.sound.played.size(), 1u) << "the start-up music, once the table is up";
    EXPECT_TRUE(fake.sound.played[0].second) << "looping";
    win.SetState(platform::WindowState::Minimised);
    EXPECT_EQ(fake.sound.stops, 1);
    win.SetState(platform::WindowState::Normal);
    EXPECT_EQ(fake.sound.played.size(), 1u) << "the music does not come back by itself";
}

// The code's own changes of the window's state (the full table restoring it, a leave
// minimising it) run the same handling as the user's.
TEST_F(ClientFixture, StateSetByTheCodeRunsTheSameHandlingAsTheUsers) {
    Start();
    auto& win = c().tableWindow.Win();
    ASSERT_EQ(win.State(), platform::WindowState::Minimised);
    fake.lobby.posted.clear();
    c().shell.hideMode = true;
    c().shell.hotKeyHidden = true;
    c().countdowns.turnReload = 1;
    // SetState comes from code, so this checks that the restore handling runs no matter who
    // changed the state.
    win.SetState(platform::WindowState::Normal);
    EXPECT_EQ(c().countdowns.turnReload, 20);
    EXPECT_FALSE(c().shell.hideMode);
    EXPECT_FALSE(c().shell.hotKeyHidden);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{platform::LobbyChannel::kMinimise});

    const int stops = fake.sound.stops;
    win.SetState(platform::WindowState::Minimised);
    EXPECT_EQ(fake.sound.stops, stops + 1);
    // Minimising a window that is already minimised is no state change, so the stop count stays
    // where it was.
    win.SetState(platform::WindowState::Minimised);
    EXPECT_EQ(fake.sound.stops, stops + 1) << "no change, nothing to handle";
}

}  // namespace
}  // namespace zindle::testing
