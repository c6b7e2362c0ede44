// Ctrl with plus, minus or 0 on the table chooses the player's zoom among the steps the
// screen holds; the choice is kept for the next start and the strip says so.
#include <gtest/gtest.h>

#include <string>

#include "session/table_zoom.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

constexpr int kPlus = 0xBB;
constexpr int kMinus = 0xBD;
constexpr int kPadPlus = 0x6B;
constexpr int kZero = '0';

class TableZoom : public SeatedTable {
protected:
    void CtrlKey(int key, bool ctrl = true, const std::string& focus = "") {
        platform::ControlEvent e;
        e.kind = platform::EventKind::KeyDown;
        e.control = focus;
        e.key = key;
        e.ctrl = ctrl;
        c().tableWindow.Win().Raise(e);
    }
    std::string NewestStripLine() {
        const auto& newer = c().tableWindow.strip[1].Lines();
        const auto& older = c().tableWindow.strip[0].Lines();
        if (!newer.empty()) return newer.back();
        return older.empty() ? "" : older.back();
    }
};

TEST_F(TableZoom, StepsUpAndDownAmongTheOfferedStepsOnly) {
    fake.screen.steps = {1.0, 1.25, 1.5};
    CtrlKey(kPlus);
    EXPECT_EQ(fake.screen.chosen, 1.25);
    EXPECT_EQ(NewestStripLine(), "桌面缩放 125%，下次启动游戏时生效");
    CtrlKey(kPadPlus);
    EXPECT_EQ(fake.screen.chosen, 1.5);
    // 2 is not offered on this screen: the zoom stays at the largest step.
    CtrlKey(kPlus);
    EXPECT_EQ(fake.screen.chosen, 1.5);
    CtrlKey(kMinus);
    EXPECT_EQ(fake.screen.chosen, 1.25);
    CtrlKey(kZero);
    EXPECT_EQ(fake.screen.chosen, 1.0);
    // Back at the zoom the game runs at: nothing waits for the next start.
    EXPECT_EQ(NewestStripLine(), "桌面缩放 100%");
}

TEST_F(TableZoom, WithoutCtrlTheKeysAreNoZoomKeys) {
    fake.screen.steps = {1.0, 1.25};
    const std::string before = NewestStripLine();
    CtrlKey(kPlus, false, "Chat");
    CtrlKey(kZero, false);
    EXPECT_EQ(fake.screen.chosen, 1.0);
    EXPECT_EQ(NewestStripLine(), before);
}

TEST_F(TableZoom, AChoiceThatCannotBeKeptIsReportedAsSuch) {
    fake.screen.steps = {1.0, 1.25};
    fake.screen.keeps = false;
    CtrlKey(kPlus, true, "Chat");
    EXPECT_EQ(NewestStripLine(), "桌面缩放未能保存");
}

// Each click on the frame's zoom button: one step larger, from the largest back to 100 %.
TEST_F(TableZoom, TheFramesButtonStepsUpAndFromTheLargestBackToOne) {
    fake.screen.steps = {1.0, 1.25, 1.5};
    for (const double want : {1.25, 1.5, 1.0, 1.25}) {
        platform::ControlEvent e;
        e.kind = platform::EventKind::Click;
        e.control = "ImgZoom";
        e.index = 0;
        c().tableWindow.Win().Raise(e);
        EXPECT_EQ(fake.screen.chosen, want);
    }
    EXPECT_EQ(NewestStripLine(), "桌面缩放 125%，下次启动游戏时生效");
}

TEST(ZoomNotice, NamesThePercentageAndWhenItTakesEffect) {
    EXPECT_EQ(session::ZoomNotice(2.0, 1.5, true), "桌面缩放 200%，下次启动游戏时生效");
    EXPECT_EQ(session::ZoomNotice(1.5, 1.5, true), "桌面缩放 150%");
    EXPECT_EQ(session::ZoomNotice(1.0, 1.5, false), "桌面缩放未能保存");
}

}  // namespace
}  // namespace zindle::testing
