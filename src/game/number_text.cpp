/*
 * Whole finite values under 1e18 in magnitude print through long long, so 100.0 gives 100;
 * anything else uses %.15g.
 */
#include "game/number_text.h"

#include <cmath>
#include <cstdio>

namespace zindle::game {

std::string DecimalText(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e18) {
        return std::to_string(static_cast<long long>(v));
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

}  // namespace zindle::game
