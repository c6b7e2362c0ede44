// The sound settings window: placed at the table's lower right by the bar's button, the
// switches acting at once, and cancel putting back what changed since the last confirm
// or cancel.
#include "media/sound_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "media/picture_ids.h"
#include "media/sound_effects.h"
#include "session/table_events.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

using platform::EventKind;

// Picture ids shown on a switch when it is on and when it is off.
constexpr int kOn = 165;   // dialogPics(4)
constexpr int kOff = 166;  // dialogPics(5)

// Sends a control event with button 1 to the window's handlers; index -1 is used for a control
// that is not part of an array.
void Raise(platform::Window& w, EventKind kind, const char* control, int index) {
    platform::ControlEvent e;
    e.kind = kind;
    e.control = control;
    e.index = index;
    e.button = 1;
    w.Raise(e);
}

// The switches are rows of the Command2 array; confirm and cancel are Command1 at media::kConfirm
// and media::kCancel. The opener is index 3 of the table's AnNiu array, and clicking it again
// closes the window.
class Settings : public SeatedTable {
protected:
    platform::Window& Win() { return c().soundSettings.Win(); }
    platform::Control& Switch(int row) { return c().soundSettings.Win().At("Command2", row); }
    void Opener() { Raise(c().tableWindow.Win(), EventKind::Click, "AnNiu", 3); }
    void Flip(int row) { Raise(Win(), EventKind::Click, "Command2", row); }
    void Confirm() { Raise(Win(), EventKind::Click, "Command1", media::kConfirm); }
    void Cancel() { Raise(Win(), EventKind::Click, "Command1", media::kCancel); }
    // The music is looked up in the common folder beside the game's folder.
    std::string Music() const { return (folder / ".." / "common" / "music" / "majiang.wav").string(); }
};

// Turning the music off stops it at once; cancel turns it back on and starts it again from the
// beginning.
TEST_F(Settings, MusicOffThenCancelStartsItAgainFromTheBeginning) {
    Opener();
    ASSERT_TRUE(Win().Visible());
    Flip(media::kMusicRow);
    EXPECT_FALSE(c().musicOn);
    EXPECT_EQ(fake.sound.Playing(), "");
    EXPECT_EQ(Switch(media::kMusicRow).Picture(), kOff);

    Cancel();
    EXPECT_FALSE(Win().Visible());
    EXPECT_TRUE(c().musicOn);
    EXPECT_EQ(fake.sound.played.back(), std::make_pair(Music(), true)) << "a new buffer: from the start";
    EXPECT_EQ(fake.sound.Playing(), Music());
    EXPECT_EQ(Switch(media::kMusicRow).Picture(), kOn);
    // A value-initialised std::array<bool, 4> is all false, so nothing is left pending after
    // cancel.
    EXPECT_EQ(c().soundSettings.pendingSwitch, (std::array<bool, 4>{}));
}

// Turning the music on while an effect plays replaces the effect in the one buffer.
TEST_F(Settings, MusicOnCutsTheEffectThatPlays) {
    Opener();
    Flip(media::kMusicRow);
    media::PlaySoundId(c(), 5);
    Flip(media::kMusicRow);
    EXPECT_EQ(fake.sound.Playing(), Music());
}

// Two flips cancel each other out, so cancel has nothing to restore and plays nothing.
TEST_F(Settings, EffectsOffAndOnAgainThenCancelChangesNothing) {
    Opener();
    Flip(media::kEffectsRow);
    EXPECT_FALSE(c().soundOn);
    EXPECT_EQ(Switch(media::kEffectsRow).Picture(), kOff);
    Flip(media::kEffectsRow);
    const auto plays = fake.sound.played.size();
    Cancel();
    EXPECT_TRUE(c().soundOn);
    EXPECT_EQ(Switch(media::kEffectsRow).Picture(), kOn);
    EXPECT_EQ(fake.sound.played.size(), plays);
}

// Closing through the opener neither confirms nor cancels, so effects stay off; a played size of 1
// is just the start-up music.
TEST_F(Settings, EffectsOffSurviveClosingByTheOpenerUntilCancel) {
    Opener();
    Flip(media::kEffectsRow);
    Opener();  // closes: neither confirm nor cancel
    ASSERT_FALSE(Win().Visible());
    media::PlaySoundId(c(), 2);
    EXPECT_EQ(fake.sound.played.size(), 1u) << "effects stay off";

    Opener();
    EXPECT_EQ(Switch(media::kEffectsRow).Picture(), kOff) << "reopening shows the switch as left";
    Cancel();
    EXPECT_TRUE(c().soundOn);
    media::PlaySoundId(c(), 2);
    EXPECT_EQ(fake.sound.played.size(), 2u);
}

// Confirm makes the switches the new baseline, so a later cancel with no changes leaves music and
// bubbles off.
TEST_F(Settings, ConfirmKeepsTheSwitchesAndALaterCancelLeavesThem) {
    Opener();
    Flip(media::kMusicRow);
    Flip(media::kBubblesRow);
    Confirm();
    EXPECT_FALSE(Win().Visible());
    Opener();
    Cancel();
    EXPECT_FALSE(c().musicOn);
    EXPECT_FALSE(c().thirdSwitch);
    EXPECT_EQ(Switch(media::kBubblesRow).Picture(), kOff);
    EXPECT_EQ(fake.sound.Playing(), "");
}

// A mouse press on the table's Pic1 hides the window without cancelling, so the flipped bubbles
// switch is still put back by a later cancel.
TEST_F(Settings, APressOnTheTableHidesTheWindowAndKeepsWhatIsPending) {
    Opener();
    Flip(media::kBubblesRow);
    Raise(c().tableWindow.Win(), EventKind::MouseDown, "Pic1", -1);
    EXPECT_FALSE(Win().Visible());
    Opener();
    Cancel();
    EXPECT_TRUE(c().thirdSwitch);
}

// Expected left and top of the window in screen pixels, and the scale applied to button sizes.
struct PlaceCase {
    const char* name;
    int screenWidth;
    int screenHeight;
    double left;  // of the window on the screen
    double top;
    double scale;
};

// Start runs after the screen size is set, so layout uses it. Full screen: left 1024 − 207 = 817,
// top 768 − 253 − 113.33 = 401.67. Small: scale 800 / 1024 = 0.78125. Framed: the table's offsets
// are added to the full-screen values.
class Placement : public ClientFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, TheWindowSitsAtTheTablesLowerRightWithItsButtonsScaled) {
    const PlaceCase& p = GetParam();
    fake.screen.size = {p.screenWidth, p.screenHeight};
    Start();
    Raise(c().tableWindow.Win(), EventKind::Click, "AnNiu", 3);
    const auto& w = c().soundSettings.Win();
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "音效设置");
    EXPECT_FALSE(w.InTaskbar());
    // An opacity of 200 out of 255.
    EXPECT_NEAR(w.Opacity(), 200.0 / 255.0, 1e-9);
    EXPECT_NEAR(w.Geom().left, p.left, 1e-6);
    EXPECT_NEAR(w.Geom().top, p.top, 1e-6);
    EXPECT_EQ(w.Geom().width, 207);
    EXPECT_EQ(w.Geom().height, 253);

    const double s = p.scale;
    for (int row = 0; row < 3; ++row) {
        const auto& button = w.Find("Command2", row);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->Visible());
        EXPECT_EQ(button->Picture(), kOn);
        // The left edge grows with the scale: 135 at 1.0, 130.625 at 0.78125. The top does not
        // scale: rows sit at 56, 104 and 152.
        EXPECT_NEAR(button->Geom().left, 24 + 91 + 20 * s, 1e-6);
        EXPECT_NEAR(button->Geom().top, 56 + 48 * row, 1e-6);
        EXPECT_NEAR(button->Geom().width, 65 * s, 1e-6);
        EXPECT_NEAR(button->Geom().height, 30 * s, 1e-6);
    }
    const auto& confirm = *w.Find("Command1", 0);
    const auto& cancel = *w.Find("Command1", 1);
    EXPECT_EQ(confirm.Picture(), media::DialogPic(0));
    EXPECT_EQ(cancel.Picture(), media::DialogPic(2));
    EXPECT_NEAR(confirm.Geom().left, 28 * s, 1e-6);
    // 152 + 0.45 × 91 = 192.95 at every scale.
    EXPECT_NEAR(confirm.Geom().top, 152 + 0.45 * 91, 1e-6);
    // Cancel sits 1.4 button widths right of confirm: 28 + 91 = 119 at full scale.
    EXPECT_NEAR(cancel.Geom().left, 28 * s + 1.4 * 65 * s, 1e-6);
    EXPECT_EQ(cancel.Geom().top, confirm.Geom().top);
    // Both buttons must stack above the background picture.
    const int background = w.StackIndex(*w.Find("Picture"));
    EXPECT_GT(w.StackIndex(confirm), background);
    EXPECT_GT(w.StackIndex(cancel), background);
}

// The bottom stands 1,700 twips (113.33 pixels at full scale) above the table's bottom.
INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    ::testing::Values(PlaceCase{"full", 1024, 768, 1024 - 207, 768 - 253 - 1700 / 15.0, 1.0},
                      PlaceCase{"small", 800, 600, 800 - 207, 600 - 253 - 1700 / 15.0 * 0.78125, 0.78125},
                      // The framed window stands in the middle of the screen, at (120, 114).
                      PlaceCase{"framed", 1280, 1024, 120 + 8 + 1024 - 207, 114 + 20 + 768 - 253 - 1700 / 15.0, 1.0}),
    [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zindle::testing
