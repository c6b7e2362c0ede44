/*
 * Wires one client context to its platform. The constructor creates the timers and routes every
 * timer, window, socket, lobby, web and program callback through RunEvent to the handler modules.
 * The window callbacks and two of the web callbacks then call NoteChange to refresh the state
 * dump. EndProgram stops the timers and throws ProgramEnded, which RunEvent swallows; from then on
 * RunEvent drops every event. The destructor unhooks the platform's callbacks, whose lambdas hold
 * this.
 */
#include "client/client.h"

#include <ctime>

#include "chat/chat_input.h"
#include "chat/chat_window.h"
#include "chat/phrase_window.h"
#include "chat/speech_bubble.h"
#include "client/state_dump.h"
#include "game/hero_window.h"
#include "game/score_window.h"
#include "media/sound_effects.h"
#include "media/sound_settings.h"
#include "net/socket_events.h"
#include "protocol/builders.h"
#include "session/exit_choice.h"
#include "session/lobby_link.h"
#include "session/other_exit_choice.h"
#include "session/pump.h"
#include "session/reconnection.h"
#include "session/table_events.h"
#include "ui/exit_dialog.h"
#include "ui/shuffle_display.h"
#include "ui/table_layout.h"
#include "web/web_panels.h"

namespace zindle::client {

Client::Client(platform::Platform& platform)
    : plat(platform),
      pumpTimer(platform.timers.CreateTimer()),
      keepAliveTimer(platform.timers.CreateTimer()),
      shuffleTimer(platform.timers.CreateTimer()),
      reconnectTimer(platform.timers.CreateTimer()),
      rejoinTimer(platform.timers.CreateTimer()) {
    chatCooldownTimer = platform.timers.CreateTimer();
    chatCooldownTimer->SetInterval(chat::kChatCooldownMs);
    // Each handler runs inside RunEvent, so a ProgramEnded thrown by EndProgram stops there, and
    // ticks that arrive after the end do nothing.
    chatCooldownTimer->onTimeout = [this] { RunEvent(*this, [this] { chat::TimerChatTick(*this); }); };
    // Each of the three bubble fade timers calls FadeTick with its own seat index, captured by
    // value into both lambdas.
    for (int s = 0; s < 3; ++s) {
        speakBoxes[static_cast<std::size_t>(s)].FadeTimer().onTimeout = [this, s] {
            RunEvent(*this, [this, s] { chat::FadeTick(*this, s); });
        };
    }
    chatWindow.Win().onEvent = [this](const platform::ControlEvent& e) {
        // Capturing e by reference is sound because RunEvent calls the handler before it returns.
        RunEvent(*this, [&] { chat::OnTalkEvent(*this, e); });
        // NoteChange runs after RunEvent and does not look at ended, so the dump is refreshed even
        // when the handler ended the program.
        NoteChange();
    };
    phraseWindow.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { chat::OnPhraseEvent(*this, e); });
        NoteChange();
    };
    // The pump polls every 50 ms and the shuffle display steps every 300 ms. Keep-alive and rejoin
    // take their intervals from the protocol and session modules.
    pumpTimer->SetInterval(50);
    keepAliveTimer->SetInterval(protocol::kKeepAliveIntervalMs);
    shuffleTimer->SetInterval(300);
    reconnectTimer->SetInterval(1);
    rejoinTimer->SetInterval(session::kRejoinIntervalMs);

    pumpTimer->onTimeout = [this] { RunEvent(*this, [this] { session::PumpTick(*this); }); };
    keepAliveTimer->onTimeout = [this] { RunEvent(*this, [this] { session::KeepAliveTick(*this); }); };
    shuffleTimer->onTimeout = [this] { RunEvent(*this, [this] { ui::ShuffleTick(*this); }); };
    reconnectTimer->onTimeout = [this] { RunEvent(*this, [this] { session::TimerReconnectTick(*this); }); };
    rejoinTimer->onTimeout = [this] { RunEvent(*this, [this] { session::TimerCountTick(*this); }); };

    tableWindow.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { session::OnTableEvent(*this, e); });
        NoteChange();
    };
    // The player's own minimising and restoring, and the code's (a leave, a full table).
    tableWindow.Win().onStateChange = [this](platform::WindowState s) {
        RunEvent(*this, [&] {
            // The table layout handles the state change before the bubbles follow it, within one
            // event.
            ui::OnTableWindowState(*this, s);
            chat::BubblesFollowTableWindow(*this, s);
        });
        NoteChange();
    };
    // The desktop's close key on the table asks the player, as the close button does.
    tableWindow.Win().onCloseRequest = [this] {
        RunEvent(*this, [this] {
            // The toggle is called only while the dialog is hidden, so a close key pressed with
            // the dialog already open leaves it open.
            if (!exitDialog.Win().Visible()) ui::ToggleExitDialog(*this);
        });
        NoteChange();
    };
    exitDialog.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { session::OnExitDialogEvent(*this, e); });
        NoteChange();
    };
    leaveNotice.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { session::OnOtherExitEvent(*this, e); });
        NoteChange();
    };
    scoreBoard.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { game::OnScoreEvent(*this, e); });
        NoteChange();
    };
    hallOfFame.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { game::OnHeroEvent(*this, e); });
        NoteChange();
    };
    soundSettings.Win().onEvent = [this](const platform::ControlEvent& e) {
        RunEvent(*this, [&] { media::OnSoundSettingsEvent(*this, e); });
        NoteChange();
    };

    plat.socket.onReadable = [this] { RunEvent(*this, [this] { net::OnDataArrival(*this); }); };
    plat.socket.onClose = [this] { RunEvent(*this, [this] { net::OnSocketClose(*this); }); };
    plat.lobby.onMessage = [this](std::uint32_t m) {
        RunEvent(*this, [&] { session::OnLobbyMessage(*this, m); });
    };
    plat.web.onPageLoaded = [this](const std::string& view) {
        RunEvent(*this, [&] { web::OnPageLoaded(*this, view); });
        NoteChange();
    };
    plat.web.onNavigationError = [this](const std::string& view) {
        RunEvent(*this, [&] { web::OnNavigationError(*this, view); });
        NoteChange();
    };
    plat.web.onNewWindow = [this](const std::string& view, const std::string& url) {
        RunEvent(*this, [&] { web::OnNewWindow(*this, view, url); });
    };
    // Both the lobby closing and a termination request from the program go through LeaveAndExit.
    plat.lobby.onClosed = [this] { RunEvent(*this, [this] { session::LeaveAndExit(*this); }); };
    plat.program.onTerminationRequest = [this] { RunEvent(*this, [this] { session::LeaveAndExit(*this); }); };
}

// The platform is held by reference and not owned, so these callbacks, which capture this, are
// cleared to keep it from calling into a destroyed client. Timers and windows belong to the client
// and go with it.
Client::~Client() {
    plat.socket.onReadable = nullptr;
    plat.socket.onClose = nullptr;
    plat.lobby.onMessage = nullptr;
    plat.web.onPageLoaded = nullptr;
    plat.web.onNavigationError = nullptr;
    plat.web.onNewWindow = nullptr;
    plat.lobby.onClosed = nullptr;
    plat.program.onTerminationRequest = nullptr;
}

// The table window comes first and the bubbles last, in seat order; the dump writes its windows
// array in this order.
std::vector<platform::Window*> Client::Windows() {
    return {&tableWindow.Win(), &leaveNotice.Win(), &exitDialog.Win(), &hallOfFame.Win(), &scoreBoard.Win(), &playerCard.Win(),
            &soundSettings.Win(), &chatWindow.Win(), &phraseWindow.Win(), &speakBoxes[0].Win(), &speakBoxes[1].Win(), &speakBoxes[2].Win()};
}

std::vector<const platform::Window*> Client::Windows() const {
    return {&tableWindow.Win(), &leaveNotice.Win(), &exitDialog.Win(), &hallOfFame.Win(), &scoreBoard.Win(), &playerCard.Win(),
            &soundSettings.Win(), &chatWindow.Win(), &phraseWindow.Win(), &speakBoxes[0].Win(), &speakBoxes[1].Win(), &speakBoxes[2].Win()};
}

// An empty path turns the dump off; otherwise each call rewrites the whole file.
void Client::NoteChange() {
    if (!stateDumpPath.empty()) WriteStateDump(*this, stateDumpPath);
}

TimeOfDay LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A failed conversion gives 00:00:00.
    if (localtime_r(&now, &local) == nullptr) return {};
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

// Only the first call stops the timers, unloads the sound, writes a last dump and asks the
// platform to exit. Every call, the first included, throws ProgramEnded so the caller unwinds to
// its RunEvent.
void EndProgram(Client& c, int code) {
    if (!c.ended) {
        // ended and exitCode are set first so that the last dump already carries them.
        c.ended = true;
        c.exitCode = code;
        c.pumpTimer->Stop();
        c.keepAliveTimer->Stop();
        c.shuffleTimer->Stop();
        c.reconnectTimer->Stop();
        c.rejoinTimer->Stop();
        media::UnloadSound(c);
        c.chatCooldownTimer->Stop();
        for (auto& b : c.speakBoxes) b.FadeTimer().Stop();
        c.NoteChange();
        c.plat.program.Exit(code);
    }
    throw ProgramEnded{};
}

void ThrowIfEnded(const Client& c) {
    if (c.ended) throw ProgramEnded{};
}

}  // namespace zindle::client
