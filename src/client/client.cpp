#include "client/client.h"

#include "client/state_dump.h"
#include "net/lobby_link.h"
#include "net/pump.h"

namespace zindle::client {

Client::Client(platform::Platform& platform)
    : plat(platform),
      TimerBong(platform.timers.CreateTimer()),
      TimerKeepAlive(platform.timers.CreateTimer()),
      TimerShuffle(platform.timers.CreateTimer()) {
    TimerBong->SetInterval(50);
    TimerKeepAlive->SetInterval(5000);
    TimerShuffle->SetInterval(300);

    TimerBong->onTimeout = [this] { RunEvent(*this, [this] { net::PumpTick(*this); }); };
    TimerKeepAlive->onTimeout = [this] { RunEvent(*this, [this] { net::KeepAliveTick(*this); }); };
    TimerShuffle->onTimeout = [this] { RunEvent(*this, [this] { net::ShuffleTick(*this); }); };

    plat.socket.onData = [this](std::span<const std::uint8_t> bytes) {
        RunEvent(*this, [&] { net::OnDataArrival(*this, bytes); });
    };
    plat.socket.onClose = [this] { RunEvent(*this, [this] { net::OnSocketClose(*this); }); };
    plat.lobby.onMessage = [this](std::uint32_t m) {
        RunEvent(*this, [&] { net::OnLobbyMessage(*this, m); });
    };
}

Client::~Client() {
    plat.socket.onData = nullptr;
    plat.socket.onClose = nullptr;
    plat.lobby.onMessage = nullptr;
}

void Client::NoteChange() {
    if (!stateDumpPath.empty()) WriteStateDump(*this, stateDumpPath);
}

void EndProgram(Client& c, int code) {
    if (!c.ended) {
        c.ended = true;
        c.exitCode = code;
        c.TimerBong->Stop();
        c.TimerKeepAlive->Stop();
        c.TimerShuffle->Stop();
        c.NoteChange();
        c.plat.program.Exit(code);
    }
    throw ProgramEnded{};
}

void ThrowIfEnded(const Client& c) {
    if (c.ended) throw ProgramEnded{};
}

}  // namespace zindle::client
