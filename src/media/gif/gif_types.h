#pragma once
#include <cstdint>

namespace zindle::media::gif {

// What happens to a frame's rectangle once the frame has been shown: None and Keep leave
// it, Background clears it (to transparent), Previous puts back what was there before.
enum class Disposal : std::uint8_t { None = 0, Keep = 1, Background = 2, Previous = 3 };

}  // namespace zindle::media::gif
