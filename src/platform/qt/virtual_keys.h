#pragma once
// Qt's keys as the Windows virtual-key codes the game reads.

#include <Qt>

namespace zindle::platform::qt {

// The code of a key with its modifiers (the keypad's digits and signs have codes of their
// own; shifted digits keep the digit's); 0 for a key the game has no code for.
int VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers);

}  // namespace zindle::platform::qt
