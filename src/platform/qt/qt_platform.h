#pragma once

#include "platform/platform.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_instance_lock.h"
#include "platform/qt/qt_lobby_channel.h"
#include "platform/qt/qt_program.h"
#include "platform/qt/qt_resources.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_tcp_socket.h"
#include "platform/qt/qt_timer_factory.h"
#include "platform/qt/qt_waits.h"
#include "platform/qt/qt_web_views.h"

namespace zindle::platform::qt {

// One of each Qt implementation, handed to the game as a Platform. Make it after the
// QApplication and destroy it before.
class QtPlatform {
public:
    QtPlatform();
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Platform& Get() { return platform_; }

    // The parts main needs beyond the game's interfaces.
    QtProgram& ProgramImpl() { return program_; }
    QtWebViews& WebViewsImpl() { return web_; }
    QtScreen& ScreenImpl() { return screen_; }

private:
    QtClock clock_;
    QtTimerFactory timers_;
    QtWaits waits_;
    QtTcpSocket socket_;
    QtLobbyChannel lobby_;
    QtDialogs dialogs_;
    QtInstanceLock instance_;
    QtProgram program_;
    QtScreen screen_;
    QtShell shell_;
    QtSound sound_;
    QtWebViews web_;
    QtResources resources_;
    Platform platform_;
};

}  // namespace zindle::platform::qt
