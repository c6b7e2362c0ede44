// The zoom steps a screen holds the framed table at, and the reading of a stored zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zoom_steps.h"

namespace zindle::platform {
namespace {

struct StepsCase {
    const char* name;
    int width;
    int height;  // the available area, in pixels of zoom 1
    std::vector<double> steps;
};

class ZoomSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(ZoomSteps, OfferOnlyWhatTheScreenHoldsWhole) {
    const StepsCase& k = GetParam();
    EXPECT_EQ(ZoomStepsFor({0, 0, k.width, k.height}), k.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ZoomSteps,
    ::testing::Values(StepsCase{"small", 800, 600, {1.0}}, StepsCase{"designed", 1024, 768, {1.0}},
                      StepsCase{"framed", 1280, 1024, {1.0}},
                      // 1920 x 1080 less a 40-pixel panel: 1,300 x 995 fits, 1,560 x 1,194 not.
                      StepsCase{"fullHd", 1920, 1040, {1.0, 1.25}},
                      StepsCase{"qhd", 2560, 1400, {1.0, 1.25, 1.5}},
                      // 1.25 needs 1,300 x 995 exactly.
                      StepsCase{"edge", 1300, 995, {1.0, 1.25}}, StepsCase{"edgeLess", 1300, 994, {1.0}},
                      StepsCase{"uhd", 3840, 2160, {1.0, 1.25, 1.5, 2.0}},
                      // 2 needs 2,080 x 1,592: too low by a pixel.
                      StepsCase{"tallEnoughNot", 2560, 1591, {1.0, 1.25, 1.5}}),
    [](const ::testing::TestParamInfo<StepsCase>& i) { return std::string(i.param.name); });

TEST(ParseZoom, TakesTheStepsAndCountsEverythingElseAsOne) {
    const struct {
        const char* text;
        double zoom;
    } cases[] = {{"1", 1.0},    {"1.25", 1.25}, {"1.5", 1.5}, {" 2 ", 2.0},  {"2\r", 2.0},  {"1.50", 1.5},
                 {"", 1.0},     {"big", 1.0},   {"3", 1.0},   {"1.3", 1.0},  {"0", 1.0},   {"-1.5", 1.0},
                 {"1.5x", 1.0}, {"nan", 1.0},   {"inf", 1.0}, {"0.5", 1.0}};
    for (const auto& k : cases) EXPECT_EQ(ParseZoom(k.text), k.zoom) << '"' << k.text << '"';
}

TEST(NextZoom, StepsWithinTheOfferedOnes) {
    const std::vector<double> offered{1.0, 1.25, 1.5};
    EXPECT_EQ(NextZoom(offered, 1.0, 1), 1.25);
    EXPECT_EQ(NextZoom(offered, 1.25, 1), 1.5);
    EXPECT_EQ(NextZoom(offered, 1.5, 1), 1.5);
    EXPECT_EQ(NextZoom(offered, 1.5, -1), 1.25);
    EXPECT_EQ(NextZoom(offered, 1.0, -1), 1.0);
    // A zoom kept from a larger screen steps down into this one's.
    EXPECT_EQ(NextZoom(offered, 2.0, -1), 1.5);
    EXPECT_EQ(NextZoom(offered, 2.0, 1), 2.0);
}

}  // namespace
}  // namespace zindle::platform
