#include "platform/zoom_steps.h"

#include <charconv>
#include <cmath>

namespace zindle::platform {

namespace {

// Stored values are written by this client as 1, 1.25, 1.5 or 2; a hand-edited file may
// carry rounding, so a value this close to a step counts as that step.
constexpr double kStepTolerance = 1e-6;

}  // namespace

std::vector<double> ZoomStepsFor(const ScreenArea& unzoomed) {
    std::vector<double> steps{1.0};
    for (const double z : kZoomSteps) {
        if (z == 1.0) continue;
        // The framed table in screen pixels of zoom 1; a part pixel still needs a pixel.
        const double w = std::ceil(kFramedTableWidth * z);
        const double h = std::ceil(kFramedTableHeight * z);
        if (unzoomed.width >= w && unzoomed.height >= h) steps.push_back(z);
    }
    return steps;
}

double ParseZoom(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 1.0;
    for (const double z : kZoomSteps) {
        if (std::fabs(value - z) < kStepTolerance) return z;
    }
    return 1.0;
}

double NextZoom(const std::vector<double>& offered, double current, int direction) {
    double next = current;
    for (const double z : offered) {
        if (direction > 0 && z > current + kStepTolerance && (next == current || z < next)) next = z;
        if (direction < 0 && z < current - kStepTolerance && (next == current || z > next)) next = z;
    }
    return next;
}

}  // namespace zindle::platform
