#include "common/client_rig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <errno.h>
#include <stdlib.h>  // mkdtemp
#include <sys/inotify.h>
#include <unistd.h>

#include "client/state_dump.h"
#include "media/background_ids.h"
#include "media/gif/gif_encoder.h"
#include "messages/dispatcher.h"
#include "net/lobby_window.h"
#include "net/send_packet.h"
#include "session/startup.h"

namespace zindle::fuzz {

namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

namespace {

constexpr int kTickMs = 50;

// The animations the handlers load: the deal, the call outcomes, the pass and the turn
// marker. Two frames each, so that playing them runs a timer on the fake clock.
constexpr int kAnimations[] = {142, 143, 144, 145, 147, 149, 156};

const std::vector<std::uint8_t>& Animation() {
    static const std::vector<std::uint8_t> gif = [] {
        media::gif::EncodeOptions o;
        o.loops = 0;
        std::vector<media::gif::EncodeFrame> frames(2);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frames[i].width = 8;
            frames[i].height = 6;
            frames[i].pixels.assign(8 * 6, i == 0 ? 0xFFFF0000u : 0xFF0000FFu);
            frames[i].delayMs = 100;
        }
        return media::gif::EncodeGif(o, frames);
    }();
    return gif;
}

// Records a run keeps for the whole process, which a fresh client has not made yet: the
// count and id of the packets dispatched, the echo pair (never reset), the hand's thread
// and whether the last login was a rejoin (both replaced by the next hand and login), the
// last sound played, and the results file's path (the program's folder, one per rig).
constexpr std::string_view kRunRecords[] = {"dispatchedCount", "lastDispatched", "echoTag", "threadIndex",
                                            "rejoined",        "lastSoundId",    "resultsFile"};

// The length of `"key":` when `json` has it at `at` for one of the run records, else 0
// (compared a character at a time: library comparisons would be traced by the fuzzer's
// memcmp hook on every dump).
std::size_t RunRecordAt(const std::string& json, std::size_t at) {
    for (const std::string_view key : kRunRecords) {
        const std::size_t colon = at + key.size() + 2;  // after the quotes around the name
        if (colon >= json.size() || json[colon - 1] != '"' || json[colon] != ':') continue;
        std::size_t i = 0;
        while (i < key.size() && json[at + 1 + i] == key[i]) ++i;
        if (i == key.size()) return colon + 1 - at;
    }
    return 0;
}

// Where the value that starts at `at` ends: a string, a flat array or a scalar.
std::size_t ValueEnd(const std::string& json, std::size_t at) {
    if (at < json.size() && json[at] == '"') {
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\') ++at;
        }
        return std::min(at + 1, json.size());
    }
    if (at < json.size() && json[at] == '[') {
        while (at < json.size() && json[at] != ']') ++at;
        return std::min(at + 1, json.size());
    }
    while (at < json.size() && json[at] != ',' && json[at] != '}') ++at;
    return at;
}

// `json` without the run records' fields (and the comma after each), in one pass.
std::string WithoutRunRecords(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char ch = json[i];
        if (inString) {
            out += ch;
            if (ch == '\\' && i + 1 < json.size()) {
                out += json[++i];
            } else if (ch == '"') {
                inString = false;
            }
            continue;
        }
        const std::size_t name = ch == '"' ? RunRecordAt(json, i) : 0;
        if (name != 0) {
            std::size_t end = ValueEnd(json, i + name);
            if (end < json.size() && json[end] == ',') ++end;
            i = end - 1;
            continue;
        }
        if (ch == '"') inString = true;
        out += ch;
    }
    return out;
}

// The fields of a fingerprint, each with the name of the window or control it belongs to.
std::vector<std::string> Fields(const std::string& fingerprint) {
    std::vector<std::string> out;
    std::string owner;
    std::size_t from = 0;
    while (from < fingerprint.size()) {
        std::size_t end = fingerprint.find(",\"", from);
        if (end == std::string::npos) end = fingerprint.size();
        const std::string field = fingerprint.substr(from, end - from);
        const std::size_t name = field.find("\"name\":");
        if (name != std::string::npos) owner = field.substr(name + 7);
        out.push_back(owner + "  " + field);
        from = end + 1;
    }
    return out;
}

void Differ(const std::string& expected, const std::string& got, const std::string& when) {
    std::fprintf(stderr, "fuzz check failed: the client after %s is not the client a fresh build gives\n",
                 when.c_str());
    // The fields apart, as long as both list the same fields; the first ones are enough.
    const auto a = Fields(expected);
    const auto b = Fields(got);
    int shown = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size() && shown < 12; ++i) {
        if (a[i] == b[i]) continue;
        std::fprintf(stderr, "  fresh: %.300s\n  reset: %.300s\n", a[i].c_str(), b[i].c_str());
        ++shown;
    }
    if (a.size() != b.size()) std::fprintf(stderr, "  (%zu fields fresh, %zu after the reset)\n", a.size(), b.size());
    std::abort();
}

// The quick phrases beside the program (code page 936), so that phrase numbers in relay
// packets reach the speech bubbles: three phrases in list 1, one in list 2.
constexpr const char* kChatIniName = "chat.ini";
constexpr std::string_view kChatIni =
    "[Phrase1]\r\nnum=3\r\n1=\xC4\xE3\xBA\xC3\r\n2=hi\r\n3=\xD4\xD9\xBC\xFB\r\n"
    "[Phrase2]\r\nnum=1\r\n1=ok\r\n";

// Whether the file holds exactly `text` (one byte more is read to see that it ends there).
bool Holds(const fs::path& file, std::string_view text) {
    std::ifstream in(file, std::ios::binary);
    std::string got(text.size() + 1, '\0');
    in.read(got.data(), static_cast<std::streamsize>(got.size()));
    return static_cast<std::size_t>(in.gcount()) == text.size() && std::string_view(got).starts_with(text);
}

// Everything one input wrote beside the program (the results file) goes, and the quick
// phrases are as the rig wrote them. Left alone when they are, since creating a file costs
// far more than reading one, and this runs after every input.
void ClearFolder(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == kChatIniName && it->is_regular_file()) continue;
        std::error_code rm;
        fs::remove_all(it->path(), rm);
    }
    const fs::path chatIni = fs::path(folder) / kChatIniName;
    if (Holds(chatIni, kChatIni)) return;
    std::ofstream out(chatIni, std::ios::binary | std::ios::trunc);
    out << kChatIni;
    Check(static_cast<bool>(out.flush()), "the quick phrases beside the program are written");
}

// A watch on the program's folder that reports every change of its entries and files, so
// that after an input that wrote nothing there (nearly all) the folder is not looked
// through: listing it and reading the quick phrases back was a twentieth of a run.
int WatchFolder(const std::string& folder) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                       IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(fd, folder.c_str(), kChanges) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether anything changed in the folder since the last call (always so without a watch,
// or when the watch fails or its queue overflowed); takes the changes off the queue.
bool FolderChanged(int watch) {
    if (watch < 0) return true;
    bool changed = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(watch, events, sizeof events);
        if (n > 0) {
            changed = true;
            continue;
        }
        return changed || (n < 0 && errno != EAGAIN);
    }
}

// A bubble picture: a key-coloured corner and a body, so that shaping runs.
const std::vector<std::uint8_t>& BubblePicture() {
    static const std::vector<std::uint8_t> gif = [] {
        media::gif::EncodeOptions o;
        o.canvasWidth = 6;
        o.canvasHeight = 4;
        std::vector<media::gif::EncodeFrame> frames(1);
        frames[0].width = 6;
        frames[0].height = 4;
        frames[0].pixels.assign(6 * 4, 0xFFFFFFF0u);
        frames[0].pixels[0] = 0xFFFF00FFu;
        frames[0].pixels[5] = 0xFFFF00FFu;
        return media::gif::EncodeGif(o, frames);
    }();
    return gif;
}

}  // namespace

bool ClientRig::CheckEveryReset() {
    static const bool on = std::getenv("ZINDLE_FUZZ_SELF_TEST") != nullptr;
    return on;
}

bool ClientRig::CheckDue(unsigned every) { return CheckEveryReset() || inputs_++ % every == 0; }

ClientRig::ClientRig(RigOptions options) : options_(std::move(options)) {
    std::string dir = (fs::temp_directory_path() / "zindle-fuzz-client-XXXXXX").string();
    Check(mkdtemp(dir.data()) != nullptr, "a scratch folder for the program");
    folder_ = dir;
    folderWatch_ = WatchFolder(folder_);
    Build();
}

ClientRig::~ClientRig() {
    client_.reset();
    fake_.reset();
    std::error_code ec;
    if (folderWatch_ >= 0) close(folderWatch_);
    fs::remove_all(folder_, ec);
}

void ClientRig::Build() {
    client_.reset();  // its timers belong to the old scheduler
    fake_ = std::make_unique<testing::FakePlatform>();
    auto& fake = *fake_;
    fake.lobby.title = kRigLobbyTitle;
    fake.program.folder = folder_;
    fake.socket.acceptOnConnect = options_.acceptConnections;
    if (options_.smallScreen) fake.screen.size = {800, 600};
    for (int id : kAnimations) fake.resources.items[{"GIF", id}] = Animation();
    for (int id : {media::kSpeechBubbleSeat0, media::kSpeechBubbleSeat1, media::kSpeechBubbleSeat2}) {
        fake.resources.items[{"GIF", id}] = BubblePicture();
    }

    client_ = std::make_unique<client::Client>(fake.bundle);
    auto& cl = *client_;
    cl.timeOfDay = [] { return client::TimeOfDay{12, 34, 56}; };
    client::RunEvent(cl, [&] { session::RunStartup(cl, options_.line); });
    Check(!cl.ended, "the rig's start-up runs");
    FromLobby(net::lobbymsg::NoHand);
    Check(!cl.ended, "the rig's client leaves on the lobby's order");
    ClearRecords();
    TakeAwaySnapshot();
}

void ClientRig::TakeAwaySnapshot() {
    auto& cl = *client_;
    away_.tableState = cl.tableState;
    away_.pump = cl.pump;
    away_.countdowns = cl.countdowns;
    away_.shell = cl.shell;
    away_.reconnect = cl.reconnect;
    away_.talkLoaded = cl.chat.talkLoaded;
    away_.phrasesLoaded = cl.chat.phrasesLoaded;
    away_.leftTable = cl.leftTable;
    away_.playerCount = cl.playerCount;
    away_.privateTarget = cl.privateTarget;
    away_.privatePrefix = cl.privatePrefix;
    away_.buttonLocked = cl.buttonLocked;
    away_.buttonHover = cl.buttonHover;
    away_.firstStart = cl.firstStart;
    away_.turnCallSent = cl.turnCallSent;
    away_.players.clear();
    for (media::GifPlayer* g : {&cl.tableAnimation, &cl.opPlayer}) {
        away_.players.push_back({g, g->Action(), g->Stretch(), g->MinFrameDelay(), g->Loops(), g->Mirrored(),
                                 g->DelayAnimation(), g->Enabled()});
    }
    away_.windows.clear();
    for (platform::Window* w : cl.Windows()) {
        WindowSnapshot ws{w,           w->Caption(), w->Visible(), w->TopMost(), w->InTaskbar(), w->State(),
                          w->Geom(),   w->Opacity(), w->Stacking(), {},          w->Revision()};
        for (platform::Control* k : w->Stacking()) {
            ws.controls.push_back({k, k->Visible(), k->Stretch(), k->FontBold(), k->Enabled(), k->Geom(), k->Picture(),
                                   k->TopIndex(), k->ListIndex(), k->Caption(), k->ToolTip(), k->Text(), k->ForeColor(),
                                   k->BackColor(), k->FontSize(), k->Lines(), k->Container(), k->Revision()});
        }
        away_.windows.push_back(std::move(ws));
    }
}

void ClientRig::RestoreAwaySnapshot() {
    auto& cl = *client_;
    // A packet queued as the connection went stays in the ring until the next connection
    // empties it; a fresh client has none.
    net::ResetRings(cl);
    cl.tableState = away_.tableState;
    cl.pump = away_.pump;
    cl.countdowns = away_.countdowns;
    cl.shell = away_.shell;
    cl.reconnect = away_.reconnect;
    // The chat windows are sized and the phrases read at first use, so a client sent away
    // before any chat has not done either yet.
    cl.chat.talkLoaded = away_.talkLoaded;
    cl.chat.phrasesLoaded = away_.phrasesLoaded;
    for (auto& bubble : cl.speakBoxes) {
        bubble.FadeTimer().Stop();
        bubble.open = false;
        bubble.fadeLevel = 0;
        bubble.fade = {};
    }
    cl.leftTable = away_.leftTable;
    cl.playerCount = away_.playerCount;
    cl.privateTarget = away_.privateTarget;
    cl.privatePrefix = away_.privatePrefix;
    cl.buttonLocked = away_.buttonLocked;
    cl.buttonHover = away_.buttonHover;
    cl.firstStart = away_.firstStart;
    cl.turnCallSent = away_.turnCallSent;
    // The animations first: dropping one touches its control, which is put back below.
    for (const PlayerSnapshot& g : away_.players) {
        g.player->SetAnimatedGIF({});
        g.player->SetAction(g.action);
        g.player->SetStretch(g.stretch);
        g.player->SetMinFrameDelay(g.minFrameDelay);
        g.player->SetLoops(g.loops);
        g.player->SetMirrored(g.mirrored);
        g.player->SetDelayAnimation(g.delayAnimation);
        g.player->SetEnabled(g.enabled);
    }
    // Every change of a window or a control bumps its revision: what has not changed since it
    // was last put back is left alone (an input touches a few windows and few of their
    // controls). The checks against a fresh client would find a change that did not count.
    for (WindowSnapshot& ws : away_.windows) {
        platform::Window& w = *ws.window;
        if (w.Revision() == ws.revision) continue;
        for (ControlSnapshot& k : ws.controls) {
            platform::Control& x = *k.control;
            if (x.Revision() == k.revision) continue;
            x.SetVisible(k.visible);
            x.SetStretch(k.stretch);
            x.SetFontBold(k.fontBold);
            x.SetEnabled(k.enabled);
            x.SetGeometry(k.geom);
            x.SetPicture(k.picture);
            x.SetCaption(k.caption);
            x.SetToolTip(k.toolTip);
            x.SetText(k.text);
            x.SetForeColor(k.fore);
            x.SetBackColor(k.back);
            x.SetFontSize(k.fontSize);
            x.SetContainer(k.container);
            if (x.Lines() != k.lines) x.SetLines(k.lines);
            x.SetTopIndex(k.topIndex);
            x.SetListIndex(k.listIndex);
        }
        if (w.Stacking() != ws.stacking) Check(w.Restack(ws.stacking), "the controls go back to their places");
        w.SetCaption(ws.caption);
        w.SetGeometry(ws.geom);
        w.SetTopMost(ws.topMost);
        w.SetInTaskbar(ws.inTaskbar);
        w.SetOpacity(ws.opacity);
        w.SetState(ws.state);
        w.SetVisible(ws.visible);
        // Moving a control in the stacking order bumps its revision too.
        for (ControlSnapshot& k : ws.controls) k.revision = k.control->Revision();
        ws.revision = w.Revision();
    }
}

void ClientRig::ClearRecords() {
    auto& fake = *fake_;
    fake.socket.sent.clear();
    fake.socket.unread.clear();  // bytes an input left in the socket are not the next one's
    fake.socket.connects = 0;
    fake.socket.closes = 0;
    fake.lobby.posted.clear();
    fake.dialogs.shown.clear();
    fake.sound.played.clear();
    fake.sound.stops = 0;
    fake.shell.opened.clear();
    // What one input wrote beside the program is not the next one's.
    if (FolderChanged(folderWatch_)) {
        ClearFolder(folder_);
        FolderChanged(folderWatch_);  // the clearing's own changes
    }
}

void ClientRig::Tick(int n) {
    for (int i = 0; i < n && !c().ended; ++i) fake_->scheduler.Advance(kTickMs);
}

void ClientRig::Advance(int ms) {
    if (ms > 0 && !c().ended) fake_->scheduler.Advance(ms);
}

void ClientRig::Dispatch(const protocol::Packet& p) {
    auto& cl = c();
    if (cl.ended) return;
    cl.pumpTimer->Stop();
    client::RunEvent(cl, [&] { messages::DispatchPacket(cl, p); });
    if (!cl.ended) cl.pumpTimer->Start();
}

void ClientRig::Feed(std::span<const std::uint8_t> bytes) {
    if (c().ended) return;
    // The bytes wait in the socket; the client takes what its ring has room for.
    fake_->socket.Feed(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void ClientRig::FromLobby(std::uint32_t message) {
    if (c().ended) return;
    fake_->lobby.Send(message);
}

void ClientRig::Reset() {
    if (c().ended) {
        Build();
        return;
    }
    FromLobby(net::lobbymsg::NoHand);
    if (c().ended) {
        Build();
        return;
    }
    ClearRecords();
    RestoreAwaySnapshot();
}

void ClientRig::CheckSameAsFresh(const std::string& key, const std::function<void(ClientRig&)>& steps) {
    auto it = after_.find(key);
    if (it == after_.end()) {
        ClientRig fresh(options_);
        steps(fresh);
        it = after_.emplace(key, fresh.Fingerprint()).first;
    }
    steps(*this);
    const std::string now = Fingerprint();
    if (now != it->second) Differ(it->second, now, key);
    Reset();
}

std::string ClientRig::Fingerprint() const {
    std::string out = WithoutRunRecords(client::StateDumpJson(*client_));
    std::vector<int> running;
    for (const auto* t : fake_->scheduler.Timers()) {
        if (t->IsActive()) running.push_back(t->Interval());
    }
    std::sort(running.begin(), running.end());
    out += "\ntimers running (ms):";
    for (const int ms : running) out += " " + std::to_string(ms);
    return out;
}

}  // namespace zindle::fuzz
