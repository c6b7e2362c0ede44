/*
 * Picks the smallest positive wealth multiplier, ignoring any zero or negative entry.
 */
#include "game/table_state.h"

namespace zindle::game {

std::int32_t TableMultiplier(const TableState& t) {
    std::int32_t best = 0;
    for (std::int32_t m : t.wealthMutiple) {
        if (m > 0 && (best == 0 || m < best)) best = m;
    }
    return best;
}

}  // namespace zindle::game
