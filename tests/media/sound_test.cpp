// Playback through the one sound buffer: the start-up music, effects cutting whatever
// plays, the countdown's ticks, the minimised table and the volume levels.
#include "media/sound_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "protocol/builders.h"
#include "protocol/server_messages.h"
#include "session/table_events.h"
#include "support/table_fixture.h"
#include "ui/table_layout.h"

namespace zindle::testing {
namespace {

// Sound files resolve under the common folder beside the game's folder; OpenTurn delivers a call
// result from bob that passes the turn to alice.
class Sound : public SeatedTable {
protected:
    std::string Common(const char* subfolder, const char* name) const {
        return (folder / ".." / "common" / subfolder / name).string();
    }
    std::string Music() const { return Common("music", "majiang.wav"); }
    std::string TileSound() const { return Common("zindle", "xuanpai.wav"); }
    std::string TickSound() const { return Common("music", "tishi.wav"); }

    // The server hands the turn to alice without a call to show (and so without a sound).
    void OpenTurn() {
        // Fields left at their defaults carry no call, so only the turn changes.
        protocol::CallResultFields f;
        f.callerSeatBit = kBobBit;
        f.nextSeatBit = kAliceBit;
        Deliver(protocol::BuildCallResult(f));
        ASSERT_TRUE(c().tableState.canOperate);
    }
    // A mouse press on the MJ_Oper control with the given index, as a player picks a tile.
    void PressTile(int kind) {
        platform::ControlEvent e;
        e.kind = platform::EventKind::MouseDown;
        e.control = "MJ_Oper";
        e.index = kind;
        e.button = 1;
        c().tableWindow.Win().Raise(e);
    }
    // A change of the window's state runs the table's handler, whoever makes it.
    void Minimise() { c().tableWindow.Win().SetState(platform::WindowState::Minimised); }
    void Restore() { c().tableWindow.Win().SetState(platform::WindowState::Normal); }
};

// After the fixture's start-up: one buffer opened, the music played once with looping on, and the
// gain at full.
TEST_F(Sound, StartUpLoopsTheMusicFromTheSharedFolderAtFullVolume) {
    EXPECT_EQ(fake.sound.opens, 1);
    ASSERT_EQ(fake.sound.played.size(), 1u);
    EXPECT_EQ(fake.sound.played[0], std::make_pair(Music(), true));
    EXPECT_EQ(fake.sound.Playing(), Music());
    EXPECT_DOUBLE_EQ(fake.sound.buffer->gain, 1.0);
    EXPECT_EQ(c().soundFiles[2], Common("zindle", "caizhong.wav"));
    EXPECT_EQ(c().soundFiles[8], TickSound());
}

// There is a single buffer, so the tile sound replaces the music and plays once; the two plays are
// the music and the tile.
TEST_F(Sound, ATilePressWhileTheMusicLoopsLeavesOnlyTheTileSound) {
    OpenTurn();
    ASSERT_EQ(fake.sound.Playing(), Music()) << "opening the turn plays nothing";
    PressTile(4);
    EXPECT_EQ(fake.sound.Playing(), TileSound());
    EXPECT_FALSE(fake.sound.buffer->loop) << "the effect plays once and the music does not come back";
    EXPECT_EQ(fake.sound.played.size(), 2u);
}

// A tick is a non-looping play of tishi.wav. tickUntil stops after 400 Ticks so a stuck clock
// fails instead of hanging; its ASSERT only leaves the lambda.
TEST_F(Sound, TheTurnsLastFiveSecondsRestartTheTickEachSecond) {
    OpenTurn();
    const auto ticks = [&] {
        int n = 0;
        for (const auto& [path, loop] : fake.sound.played) n += path == TickSound() && !loop ? 1 : 0;
        return n;
    };
    const auto tickUntil = [&](int shown) {
        for (int i = 0; i < 400 && c().tableState.operTimer != shown; ++i) Tick();
        ASSERT_EQ(c().tableState.operTimer, shown);
    };
    tickUntil(6);  // 15 down to 6
    EXPECT_EQ(ticks(), 0);
    // Each second from 5 down adds one tick: 1 at 5, 5 at 1, each cutting the previous one.
    for (int shown = 5; shown >= 1; --shown) {
        tickUntil(shown);
        EXPECT_EQ(ticks(), 6 - shown) << "at " << shown;
        EXPECT_EQ(fake.sound.Playing(), TickSound());
    }
    // 6 plays: the start-up music plus the five ticks.
    EXPECT_EQ(fake.sound.played.size(), 6u) << "the music, then one tick per second";
    // The second that shows 0 ends the turn: it has no tick of its own.
    for (int i = 0; i < 40 && c().countdowns.turnCountdownOn; ++i) Tick();
    ASSERT_FALSE(c().countdowns.turnCountdownOn);
    EXPECT_EQ(ticks(), 5) << "5, 4, 3, 2, 1";
}

// A call result case: call kind, whether it was right, the sound expected, and whether the next
// turn is alice's.
struct ResultSoundCase {
    const char* name;
    std::uint8_t kind;
    bool right;
    const char* file;  // in the game's own sound folder
    bool nextIsAlice;
};

class ResultSound : public Sound, public ::testing::WithParamInterface<ResultSoundCase> {};

// The result's pause runs the turn's clock with its digit hidden: nothing may play over
// the result's sound until the turn opens and its digit shows.
TEST_P(ResultSound, PlaysUntilTheTurnOpensWithNoTickOverIt) {
    // A result from bob carrying one tile and a score; the next seat decides whether alice may act
    // when the pause ends.
    const ResultSoundCase& k = GetParam();
    protocol::CallResultFields f;
    f.callerSeatBit = kBobBit;
    f.kind = k.kind;
    f.right = k.right;
    f.tileCodes = {0x47};
    f.count = 1;
    f.firstPlace = 1;
    f.score = 10;
    f.nextSeatBit = k.nextIsAlice ? kAliceBit : kCarolBit;
    Deliver(protocol::BuildCallResult(f));
    ASSERT_TRUE(c().countdowns.resultPause);
    const std::string sound = Common("zindle", k.file);
    ASSERT_EQ(fake.sound.Playing(), sound);
    const auto played = fake.sound.played.size();

    // Up to 200 Ticks to end the pause, then 1.5 more seconds; an unchanged play count means no
    // tick cut the result's sound.
    for (int i = 0; i < 200 && c().countdowns.resultPause; ++i) Tick();
    ASSERT_FALSE(c().countdowns.resultPause);
    Seconds(1.5);
    EXPECT_EQ(fake.sound.played.size(), played) << "a tick cut the result's sound";
    EXPECT_EQ(fake.sound.Playing(), sound);
    EXPECT_EQ(c().tableState.canOperate, k.nextIsAlice);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultSound,
                         ::testing::Values(ResultSoundCase{"tile_hit", protocol::kCallTile, true, "caizhong.wav", true},
                                           ResultSoundCase{"tile_miss", protocol::kCallTile, false, "caicuo.wav", true},
                                           ResultSoundCase{"win_hit", protocol::kCallWin, true, "caihu.wav", true},
                                           ResultSoundCase{"win_miss", protocol::kCallWin, false, "caicuo.wav", false}),
                         [](const ::testing::TestParamInfo<ResultSoundCase>& p) { return std::string(p.param.name); });

// Minimising stops the sound once; later requests set lastSoundId but neither play nor stop
// anything. Restoring brings nothing back, and the next effect, id 7, plays the tile sound.
TEST_F(Sound, TheMinimisedTableStopsTheSoundAndStartsNothing) {
    Minimise();
    EXPECT_EQ(fake.sound.stops, 1);
    EXPECT_EQ(fake.sound.Playing(), "");

    OpenTurn();
    PressTile(4);
    media::PlaySoundId(c(), 2);
    media::StartMusic(c());
    EXPECT_EQ(c().lastSoundId, 2) << "the effects were asked for";
    EXPECT_EQ(fake.sound.played.size(), 1u) << "but nothing started";
    EXPECT_EQ(fake.sound.stops, 1) << "and nothing stopped";

    Restore();
    EXPECT_EQ(fake.sound.Playing(), "") << "restoring restarts nothing";
    media::PlaySoundId(c(), 7);
    EXPECT_EQ(fake.sound.Playing(), TileSound());
}

// With effects off the tile press plays nothing, so the music keeps looping.
TEST_F(Sound, EffectsOffPlayNothingAndLeaveTheMusicOn) {
    c().soundOn = false;
    OpenTurn();
    PressTile(4);
    EXPECT_EQ(fake.sound.Playing(), Music());
}

// EndProgram is run inside RunEvent, as it would be from an event.
TEST_F(Sound, UnloadingStopsTheSound) {
    client::RunEvent(c(), [&] { client::EndProgram(c()); });
    EXPECT_EQ(fake.sound.Playing(), "");
}

// A level and the gain expected from it.
struct VolumeCase {
    int level;
    double gain;  // < 0: the level is refused and the gain stays
};

class Volume : public Sound, public ::testing::WithParamInterface<VolumeCase> {};

// The gain is 10^((level − 3000) / 2000): 2000 is 10 dB down, about 0.316; 1000 gives 0.1; 0 gives
// 10^−1.5. Levels outside 0 to 3000, here 3001 and −1, leave the gain at 0.316.
TEST_P(Volume, LevelsAreHundredthsOfADecibelBelowFull) {
    const double tenDecibelsDown = std::pow(10.0, -0.5);
    media::SetSoundVolume(c(), 2000);  // so that a refused level shows
    ASSERT_NEAR(fake.sound.buffer->gain, tenDecibelsDown, 1e-9);
    media::SetSoundVolume(c(), GetParam().level);
    EXPECT_NEAR(fake.sound.buffer->gain, GetParam().gain < 0 ? tenDecibelsDown : GetParam().gain, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Levels, Volume,
                         ::testing::Values(VolumeCase{3000, 1.0}, VolumeCase{0, std::pow(10.0, -1.5)},
                                           VolumeCase{1000, 0.1}, VolumeCase{3001, -1}, VolumeCase{-1, -1}));

// With no buffer open, setting the volume records no gain and stopping counts no stop.
TEST_F(ClientFixture, WithoutABufferTheVolumeAndStopDoNothing) {
    media::SetSoundVolume(c(), 0);
    media::StopSound(c());
    EXPECT_TRUE(fake.sound.gains.empty());
    EXPECT_EQ(fake.sound.stops, 0);
}

}  // namespace
}  // namespace zindle::testing
