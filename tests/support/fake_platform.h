#pragma once
// Test doubles of every platform interface: a clock you advance, timers that fire as the
// clock passes their due time, a socket you feed, a lobby that records what it is posted.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zindle::testing {

class FakeScheduler;

class FakeClock final : public platform::Clock {
public:
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = 1'000'000;  // far from 0, like a real monotonic clock
};

class FakeTimer final : public platform::Timer {
public:
    FakeTimer(FakeScheduler& s, std::uint64_t order) : made(order), sched_(s) {}
    ~FakeTimer() override;
    void SetInterval(int ms) override;
    int Interval() const override { return interval_; }
    void Start() override;
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

    std::int64_t due = 0;
    int fired = 0;
    // Timers made earlier fire first when due at the same time.
    const std::uint64_t made;

private:
    friend class FakeScheduler;
    FakeScheduler& sched_;
    int interval_ = 0;
    bool active_ = false;
    bool listed_ = false;  // in the scheduler's list of started timers
};

// Owns time: advancing it fires every timer that comes due, in time order.
class FakeScheduler final : public platform::TimerFactory {
public:
    explicit FakeScheduler(FakeClock& clock) : clock_(clock) {}
    std::unique_ptr<platform::Timer> CreateTimer() override;
    void Advance(std::int64_t ms);
    std::int64_t Now() const { return clock_.now; }
    void Forget(FakeTimer* t);
    // Every timer alive, in the order they were made.
    const std::vector<FakeTimer*>& Timers() const { return timers_; }

private:
    friend class FakeTimer;
    void List(FakeTimer* t);

    FakeClock& clock_;
    std::vector<FakeTimer*> timers_;
    // The timers started since the scheduler last found them stopped, in the order they
    // were made: a client makes dozens of timers and runs a few, and advancing time looks
    // for the next one due after every firing.
    std::vector<FakeTimer*> started_;
    std::uint64_t made_ = 0;
};

class FakeWaits final : public platform::Waits {
public:
    explicit FakeWaits(FakeScheduler& s, FakeClock& c) : sched_(s), clock_(c) {}
    void ProcessEventsFor(int ms) override { sched_.Advance(ms > 0 ? ms : 0); }
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;
    void Block(int ms) override { clock_.now += ms; }

private:
    FakeScheduler& sched_;
    FakeClock& clock_;
};

class FakeSocket final : public platform::TcpSocket {
public:
    void SetRemote(const std::string& h, int p) override { host = h; port = p; }
    void Connect() override {
        ++connects;
        state = acceptOnConnect ? kConnected : stateAfterConnect;
        unread.clear();
    }
    void Close() override { ++closes; state = kClosed; unread.clear(); }
    int State() const override { return state; }
    bool Send(std::span<const std::uint8_t> bytes) override;
    std::size_t Available() const override { return unread.size(); }
    std::size_t Read(std::span<std::uint8_t> into) override;

    // Test side
    void Accept() { state = kConnected; }
    // Bytes from the peer: they wait until the client reads them.
    void Feed(const std::vector<std::uint8_t>& bytes);
    void PeerClose() { state = kClosing; if (onClose) onClose(); }

    std::deque<std::uint8_t> unread;

    std::string host;
    int port = 0;
    int state = kClosed;
    // What a connection attempt turns into at once: still connecting (the test accepts it
    // later, or it hangs), or refused (kError).
    int stateAfterConnect = kConnecting;
    bool acceptOnConnect = false;  // a peer that takes every connection at once
    int connects = 0;
    int closes = 0;
    std::vector<std::vector<std::uint8_t>> sent;
};

class FakeLobby final : public platform::LobbyChannel {
public:
    bool Find(const std::string& t) override { return present && t == title; }
    bool Post(const std::string& t, std::uint32_t m) override;
    void Send(std::uint32_t m) { if (onMessage) onMessage(m); }
    // The lobby goes away without a word (killed, crashed): its channel closes.
    void Vanish() { present = false; if (onClosed) onClosed(); }

    bool present = true;
    std::string title = "Quillon山庄";
    std::vector<std::uint32_t> posted;
};

class FakeDialogs final : public platform::Dialogs {
public:
    void MessageBox(const std::string& title, const std::string& text) override {
        shown.emplace_back(title, text);
        if (whileShown) whileShown();
    }
    std::vector<std::pair<std::string, std::string>> shown;
    // Runs while a box is open, as the modal loop of a real box would run events.
    std::function<void()> whileShown;
};

class FakeInstanceLock final : public platform::InstanceLock {
public:
    bool TryAcquire() override { return !heldElsewhere; }
    bool heldElsewhere = false;
};

class FakeProgram final : public platform::Program {
public:
    std::string Folder() const override { return folder; }
    std::string DataFolder() const override { return dataFolder.empty() ? folder : dataFolder; }
    void Exit(int code) override { exitRequested = true; exitCode = code; }
    std::string folder = "/tmp";
    std::string dataFolder;  // empty: the program's folder
    bool exitRequested = false;
    int exitCode = 0;
};

class FakeScreen final : public platform::Screen {
public:
    platform::ScreenSize PrimarySize() const override { return size; }
    platform::ScreenArea AvailableArea() const override {
        return available.width > 0 ? available : platform::ScreenArea{0, 0, size.width, size.height};
    }
    double PixelRatio() const override { return pixelRatio; }
    double Zoom() const override { return zoom; }
    std::vector<double> ZoomSteps() const override { return steps; }
    double ChosenZoom() const override { return chosen; }
    bool ChooseZoom(double z) override {
        chosen = z;
        return keeps;
    }
    platform::ScreenSize size{1024, 768};
    platform::ScreenArea available{0, 0, 0, 0};  // empty: the whole screen
    double zoom = 1.0;
    std::vector<double> steps{1.0};
    double chosen = 1.0;
    bool keeps = true;  // false: the settings file cannot be written
    double pixelRatio = 1.0;
};

class FakeShell final : public platform::Shell {
public:
    bool OpenUrl(const std::string& url) override { opened.push_back(url); return true; }
    std::vector<std::string> opened;
};

// The one sound buffer, as the game leaves it: what it holds, whether it plays, its gain.
class FakeSound final : public platform::Sound {
public:
    struct Buffer {
        std::string path;
        bool loop = false;
        bool playing = false;
        double gain = 1.0;
    };
    void Open() override { ++opens; }
    void Play(const std::string& path, bool loop) override {
        played.emplace_back(path, loop);
        buffer = Buffer{path, loop, true, 1.0};
    }
    void Stop() override {
        ++stops;
        if (buffer) buffer->playing = false;
    }
    void SetGain(double gain) override {
        gains.push_back(gain);
        if (buffer) buffer->gain = gain;
    }
    // The file that plays now, empty when nothing does.
    std::string Playing() const { return buffer && buffer->playing ? buffer->path : std::string(); }

    std::optional<Buffer> buffer;
    std::vector<std::pair<std::string, bool>> played;  // every Play, in order
    std::vector<double> gains;                         // every SetGain, in order
    int stops = 0;
    int opens = 0;
};

class FakeWebViews final : public platform::WebViews {
public:
    void Navigate(const std::string& view, const std::string& url) override { last[view] = url; }
    // How the last load of `view` ends, as the real views report it: from the event loop.
    void Load(const std::string& view) { if (onPageLoaded) onPageLoaded(view); }
    void Fail(const std::string& view) { if (onNavigationError) onNavigationError(view); }
    std::map<std::string, std::string> last;
};

class FakeResources final : public platform::Resources {
public:
    std::optional<std::vector<std::uint8_t>> Load(const std::string& type, int id) const override;
    std::optional<std::vector<std::uint8_t>> LoadFine(const std::string& type, int id) const override;
    std::map<std::pair<std::string, int>, std::vector<std::uint8_t>> items;
    std::map<std::pair<std::string, int>, std::vector<std::uint8_t>> fineItems;  // the set of twice the pixels
    mutable int fineReads = 0;  // LoadFine calls, found or not
};

// Every double, wired into one platform bundle.
struct FakePlatform {
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeWaits waits{scheduler, clock};
    FakeSocket socket;
    FakeLobby lobby;
    FakeDialogs dialogs;
    FakeInstanceLock instance;
    FakeProgram program;
    FakeScreen screen;
    FakeShell shell;
    FakeSound sound;
    FakeWebViews web;
    FakeResources resources;

    platform::Platform bundle{clock, scheduler, waits, socket, lobby, dialogs, instance,
                              program, screen, shell, sound, web, resources};
};

}  // namespace zindle::testing
