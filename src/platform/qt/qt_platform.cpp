/*
 * Hands each Qt implementation to the Platform; all are declared before platform_, so they exist
 * before it is built.
 */
#include "platform/qt/qt_platform.h"

namespace zindle::platform::qt {

QtPlatform::QtPlatform()
    : platform_{clock_,    timers_,  waits_,  socket_, lobby_, dialogs_,   instance_,
                program_,  screen_,  shell_,  sound_,  web_,   resources_} {}

}  // namespace zindle::platform::qt
