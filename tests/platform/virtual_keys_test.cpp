/*
 * Checks VirtualKeyCode against a table of Qt key and modifier pairs, each with the code it should
 * read as and a label that gtest prints on failure.
 */
#include "platform/qt/virtual_keys.h"

#include <gtest/gtest.h>

namespace zindle::platform::qt {
namespace {

// key and modifiers are the Qt input; code is the expected result, 0 where the key has no code.
struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
};

TEST(VirtualKeys, QtKeysReadAsTheCodesTheGameKnows) {
    // The modifier matters: Key_7 gives '7' alone but 0x67 with KeypadModifier, and Key_Plus gives
    // 0x6B on the keypad but 0xBB with Shift.
    const KeyCase cases[] = {
        {"a letter", Qt::Key_C, Qt::NoModifier, 'C'},
        {"a digit", Qt::Key_7, Qt::NoModifier, '7'},
        {"a keypad digit", Qt::Key_7, Qt::KeypadModifier, 0x67},
        {"F1, the hot key", Qt::Key_F1, Qt::NoModifier, 0x70},
        {"F12", Qt::Key_F12, Qt::NoModifier, 0x7B},
        {"Return", Qt::Key_Return, Qt::NoModifier, 0x0D},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {"Alt", Qt::Key_Alt, Qt::AltModifier, 0x12},
        {"a shifted digit keeps the digit's code", Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {"plus on the keypad", Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {"plus on the main keys is the equals key", Qt::Key_Plus, Qt::ShiftModifier, 0xBB},
        {"minus on the main keys", Qt::Key_Minus, Qt::NoModifier, 0xBD},
        {"a key the game has no code for", Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyCode(c.key, c.modifiers), c.code) << c.what;
}

}  // namespace
}  // namespace zindle::platform::qt
