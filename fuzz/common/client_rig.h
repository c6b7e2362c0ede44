#pragma once
// A client on the fake platform of tests/support that lives for the whole fuzzing
// process.
//
// Building a client and running its start-up costs far more than most inputs, so a target
// builds one once and, between inputs, brings it back to "away": the state the lobby's
// order to leave puts a client in (no connection, the table reset and minimised, waiting
// for the order to sit down again). A client whose program ended is built again.
//
// The leave clears what the next table must not see, but keeps what the next hand's start
// overwrites anyway (the last hand's scores, the multiplier, the score windows' texts, where
// the table's pictures stood). An input that starts before a hand would see those, so after
// the leave the rig puts back the table state and every window's controls as they were on
// the fresh client sent away: a snapshot taken once, restored after every input.
//
// The reset must be complete, or one input would change what the next one finds. The rig
// checks that on request: from "away", the client must come to the table an input starts
// from in exactly the state a client just built and sent away comes to it, compared
// through the state dump and the timers that run.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/client.h"
#include "game/table_state.h"
#include "media/gif_player.h"
#include "platform/window_model.h"
#include "protocol/packet.h"
#include "support/fake_platform.h"

namespace zindle::fuzz {

struct RigOptions {
    std::string line;                // the launch line
    bool smallScreen = false;        // an 800 x 600 screen: the small table
    bool acceptConnections = false;  // every connection is taken at once (a proxy's)
};

// The lobby's title in the rigs' launch lines.
inline constexpr const char* kRigLobbyTitle = "Lobby T";

class ClientRig {
public:
    explicit ClientRig(RigOptions options);
    ~ClientRig();
    ClientRig(const ClientRig&) = delete;
    ClientRig& operator=(const ClientRig&) = delete;

    client::Client& c() { return *client_; }
    testing::FakePlatform& fake() { return *fake_; }

    // The pump's 50 ms timer firing n times (or only time passing when the pump is
    // stopped), as long as the program runs.
    void Tick(int n);
    void Advance(int ms);
    // As a pump tick runs a handler: the pump's timer stopped meanwhile, started again after.
    void Dispatch(const protocol::Packet& p);
    // Bytes from the server (or the proxy), for the socket's data event.
    void Feed(std::span<const std::uint8_t> bytes);
    // A message from the lobby.
    void FromLobby(std::uint32_t message);

    // Brings the client back to "away" for the next input: the lobby's order to leave, and
    // a new client when the program ended.
    void Reset();

    // From "away", runs `steps` on this client and on a fresh one; both must end in the same
    // state (the process aborts otherwise, naming the difference), and this client is reset
    // again afterwards. The fresh client's state is computed once per `key`.
    void CheckSameAsFresh(const std::string& key, const std::function<void(ClientRig&)>& steps);

    // What the comparisons see: the state dump without the records a run keeps for the
    // whole process, and the timers that run.
    std::string Fingerprint() const;

    // Whether a target should check after every input that the reset is complete, rather
    // than now and then (ZINDLE_FUZZ_SELF_TEST set, or the first input of the process, which
    // is the one input when a failing input is run again).
    static bool CheckEveryReset();
    bool CheckDue(unsigned every);

private:
    void Build();
    void ClearRecords();
    // The table and the windows of the fresh client sent away: taken and put back.
    void TakeAwaySnapshot();
    void RestoreAwaySnapshot();

    struct ControlSnapshot {
        platform::Control* control;
        bool visible, stretch, fontBold, enabled;
        platform::Geometry geom;
        int picture, topIndex, listIndex;
        std::string caption, toolTip, text;
        platform::Rgb fore, back;
        double fontSize;
        std::vector<std::string> lines;
        const platform::Control* container;
        std::uint64_t revision;  // the control's, when it last stood as above
    };
    struct WindowSnapshot {
        platform::Window* window;
        std::string caption;
        bool visible, topMost, inTaskbar;
        platform::WindowState state;
        platform::Geometry geom;
        double opacity;
        std::vector<platform::Control*> stacking;
        std::vector<ControlSnapshot> controls;
        std::uint64_t revision;  // the window's, when it and its controls last stood as above
    };
    struct PlayerSnapshot {
        media::GifPlayer* player;
        int action, stretch, minFrameDelay, loops, mirrored, delayAnimation;
        bool enabled;
    };
    struct AwaySnapshot {
        std::vector<PlayerSnapshot> players;
        session::PumpState pump;
        session::Countdowns countdowns;
        ui::ShellState shell;
        session::ReconnectState reconnect;
        bool talkLoaded, phrasesLoaded;
        game::TableState tableState;
        std::vector<WindowSnapshot> windows;
        bool leftTable;
        int playerCount, privateTarget;
        std::string privatePrefix;
        std::array<bool, 9> buttonLocked, buttonHover;
        bool firstStart, turnCallSent;
    };
    AwaySnapshot away_;

    RigOptions options_;
    std::unique_ptr<testing::FakePlatform> fake_;
    std::unique_ptr<client::Client> client_;
    std::map<std::string, std::string> after_;  // key: a fresh client's fingerprint after the steps
    unsigned inputs_ = 0;
    std::string folder_;                       // the program's folder
    int folderWatch_ = -1;                     // inotify on it; -1 without
};

// Aborts with `what` on standard error unless `ok`.
void Check(bool ok, const char* what);

}  // namespace zindle::fuzz
