// The stacking order of a window's controls, as the renderer draws them back to front.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window_model.h"

namespace zindle::platform {
namespace {

class WindowStacking : public ::testing::Test {
protected:
    WindowStacking() {
        for (int i = 0; i < 4; ++i) c.push_back(&w.Add("Pic", ControlKind::Picture, i));
    }
    std::vector<std::uint64_t> Revisions() const {
        std::vector<std::uint64_t> r;
        for (const Control* k : c) r.push_back(k->Revision());
        return r;
    }
    Window w{"w"};
    std::vector<Control*> c;
};

TEST_F(WindowStacking, RestackPutsEveryControlInItsPlaceAndMarksOnlyThoseThatMoved) {
    w.BringToFront(*c[0]);
    ASSERT_EQ(w.Stacking(), (std::vector<Control*>{c[1], c[2], c[3], c[0]}));
    const auto before = Revisions();
    const auto windowBefore = w.Revision();
    ASSERT_TRUE(w.Restack({c[0], c[1], c[3], c[2]}));
    EXPECT_EQ(w.Stacking(), (std::vector<Control*>{c[0], c[1], c[3], c[2]}));
    EXPECT_EQ(w.StackIndex(*c[3]), 2);
    const auto after = Revisions();
    // Every control but c[3] (third before and after) changed place.
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_GT(w.Revision(), windowBefore);
    // The same order again changes nothing.
    ASSERT_TRUE(w.Restack(w.Stacking()));
    EXPECT_EQ(Revisions(), after);
}

TEST_F(WindowStacking, RestackRefusesAnOrderThatIsNotTheWindowsControls) {
    Window other{"other"};
    Control& foreign = other.Add("Pic", ControlKind::Picture);
    const std::vector<std::vector<Control*>> wrong{
        {c[0], c[1], c[2]},              // one missing
        {c[0], c[1], c[2], c[3], c[3]},  // one too many
        {c[0], c[1], c[2], c[2]},        // one twice, one missing
        {c[0], c[1], c[2], &foreign},    // another window's
    };
    const auto stacking = w.Stacking();
    const auto revision = w.Revision();
    for (const auto& order : wrong) {
        EXPECT_FALSE(w.Restack(order)) << order.size();
        EXPECT_EQ(w.Stacking(), stacking);
        EXPECT_EQ(w.Revision(), revision);
    }
}

}  // namespace
}  // namespace zindle::platform
