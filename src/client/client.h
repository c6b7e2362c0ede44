#pragma once
// One client context owns everything of a run: the rings and pump state, the launch
// parameters and login packet, the table state, the windows and the timers. Nothing of a
// run lives in globals, so several clients can run side by side in one process.
//
// This header is the state every layer works on, so every layer includes it; it
// includes only the headers that declare that state.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/chat_state.h"
#include "chat/speech_bubble.h"
#include "game/table_state.h"
#include "media/gif/live_pictures.h"
#include "media/gif_player.h"
#include "media/sound_files.h"
#include "media/sound_settings.h"
#include "net/launch_params.h"
#include "net/packet_ring.h"
#include "net/socks5_proxy.h"
#include "platform/platform.h"
#include "protocol/packet.h"
#include "session/pump_state.h"
#include "session/reconnection.h"
#include "ui/shell_state.h"
#include "web/panel_state.h"
#include "windows/chat_windows.h"
#include "windows/exit_dialog.h"
#include "windows/hall_of_fame.h"
#include "windows/leave_notice.h"
#include "windows/player_card.h"
#include "windows/score_board.h"
#include "windows/table_window.h"

namespace zindle::client {

// Thrown to unwind the game code when the program ends; caught at every event entry.
struct ProgramEnded {};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// The local time of day of the machine.
TimeOfDay LocalTimeOfDay();

class Client {
public:
    explicit Client(platform::Platform& platform);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    platform::Platform& plat;

    // Network
    net::PacketRing sendRing;
    net::PacketRing recvRing;
    protocol::EchoTag echoTag;
    std::string pendingChatText;
    protocol::Packet rxPacket{};
    session::PumpState pump;
    session::Countdowns countdowns;
    net::ProxyState proxy;
    net::LaunchParams launch;
    protocol::Packet loginPacket{};
    std::uint64_t dispatchedCount = 0;  // packets handed to the dispatcher
    int lastDispatched = -1;            // command id of the last one handled, -1 none
    bool canRejoin = false;  // g_bCanRecon: a drop may ask to be taken back into the hand
    bool rejoined = false;
    std::uint32_t threadIndex = 0;  // the hand's thread, echoed by the rejoin request
    session::ReconnectState reconnect;
    std::string loginPageUrl;
    std::string webSite = "http://127.0.0.1:8088";  // the operator's pages
    web::PanelState panels;

    // Frames of the animated pictures; declared before the windows that show them.
    media::LivePictures livePictures;

    // Table
    game::TableState tableState;  // the Data module
    windows::TableWindow tableWindow;  // MainForm
    ui::ShellState shell;
    windows::LeaveNotice leaveNotice;  // frmOtherExit
    windows::ExitDialog exitDialog;    // frmExit
    windows::HallOfFame hallOfFame;    // Hero
    windows::ScoreBoard scoreBoard;    // Score
    windows::PlayerCard playerCard;    // Information
    bool leftTable = false;
    int playerCount = 0;
    int privateTarget = 0;
    std::string privatePrefix;
    std::array<bool, windows::kBarButtons> buttonLocked{};  // a locked bar button ignores clicks; by BarIndex
    bool firstStart = true;

    // ---- Seats, hand start and the start button ----
    // The animated picture over the table (the deal, the call results); after the table
    // window, whose control it drives, and the live pictures it publishes to.
    // The table's `result` player.
    media::GifPlayer tableAnimation{tableWindow.Win(), tableWindow.callAnimation, plat.timers, livePictures};
    std::array<bool, windows::kBarButtons> buttonHover{};  // a bar button shows its hover picture; by BarIndex
    // The time of day written into the status lines (a departure); tests set their own.
    std::function<TimeOfDay()> timeOfDay = LocalTimeOfDay;
    // ---- end of seats, hand start and the start button ----

    // ---- The local player's calls and the call results ----
    // The animated marker at the seat whose turn it is.
    media::GifPlayer opPlayer{tableWindow.Win(), tableWindow.turnMarker, plat.timers, livePictures};
    // A call (OK or Cancel) went out in the turn that is open: the automatic pass at the
    // end of the countdown then sends nothing more.
    bool turnCallSent = false;
    // ---- end of the local player's calls and the call results ----

    // ---- Chat ----
    chat::ChatState chat;
    windows::ChatWindow chatWindow;     // Talk: the chat history window
    windows::PhraseWindow phraseWindow;  // huifu: the quick phrases
    // The speech bubbles of view seats 0..2.
    std::array<chat::SpeechBubble, 3> speakBoxes{chat::SpeechBubble{0, plat.timers}, chat::SpeechBubble{1, plat.timers},
                                                 chat::SpeechBubble{2, plat.timers}};
    std::unique_ptr<platform::Timer> chatCooldownTimer;  // TimerChat: the chat box's cool-down
    // ---- end of chat ----

    // Media
    bool soundOn = true;  // effects on (and the music at start-up)
    int lastSoundId = 0;
    bool musicOn = true;  // the music row of the sound settings
    // The third row of the sound settings: the speech bubbles over the seats are shown.
    bool thirdSwitch = true;
    media::SoundFiles soundFiles{};
    bool soundBuffer = false;  // a sound was started: there is a buffer to stop
    // The start-up music found the table minimised (it waits there while the client
    // connects): it starts when the table first comes up.
    bool startMusicWaiting = false;
    media::SoundSettings soundSettings;  // VosSet

    // Timers
    std::unique_ptr<platform::Timer> pumpTimer;       // TimerBong, 50 ms
    std::unique_ptr<platform::Timer> keepAliveTimer;
    std::unique_ptr<platform::Timer> shuffleTimer;
    std::unique_ptr<platform::Timer> reconnectTimer;
    std::unique_ptr<platform::Timer> rejoinTimer;     // TimerCount: between rejoin attempts

    // Every window of the client, the table first.
    std::vector<platform::Window*> Windows();
    std::vector<const platform::Window*> Windows() const;

    // The run
    bool ended = false;
    int exitCode = 0;
    std::string stateDumpPath;  // empty: no state dump

    // Writes the state dump when one is asked for; called after start-up, every
    // dispatched packet and every user action.
    void NoteChange();
};

// Ends the program: asks the platform to exit and unwinds to the event entry.
[[noreturn]] void EndProgram(Client& c, int code = 0);

// Runs one event's handler; an ended program handles no more events.
template <class F>
void RunEvent(Client& c, F&& handler) {
    if (c.ended) return;
    try {
        handler();
    } catch (const ProgramEnded&) {
    }
}

// After a wait that processed events: if an event inside it ended the program, go on
// unwinding the handler that waited.
void ThrowIfEnded(const Client& c);

}  // namespace zindle::client
