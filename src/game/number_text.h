#pragma once
// Numbers as the table and the score windows show them.

#include <string>

namespace zindle::game {

// The plain decimal text of a number: no thousands separators, a whole number without a
// fraction (100, -35), anything else with up to fifteen significant digits (2.5).
std::string DecimalText(double v);

}  // namespace zindle::game
