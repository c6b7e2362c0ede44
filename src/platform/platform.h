#pragma once
// Everything the game code takes from the platform, in one bundle of references.
// src/platform/qt provides the real implementations, tests/support the test doubles.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/instance_lock.h"
#include "platform/lobby_channel.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "platform/waits.h"
#include "platform/web_views.h"

namespace zindle::platform {

struct Platform {
    Clock& clock;
    TimerFactory& timers;
    Waits& waits;
    TcpSocket& socket;
    LobbyChannel& lobby;
    Dialogs& dialogs;
    InstanceLock& instance;
    Program& program;
    Screen& screen;
    Shell& shell;
    Sound& sound;
    WebViews& web;
    Resources& resources;
};

}  // namespace zindle::platform
