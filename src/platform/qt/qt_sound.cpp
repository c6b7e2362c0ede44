#include "platform/qt/qt_sound.h"

namespace zindle::platform::qt {

bool QtSound::Play(const std::string& /*wavPath*/, bool /*loop*/) { return false; }

void QtSound::StopAll() {}

}  // namespace zindle::platform::qt
