/*
 * Gives the fake platform its behaviour. Timers join the scheduler's started list on their first
 * start and leave it when a scan finds them stopped. Advance walks simulated time, firing each due
 * timer in due order, with the earlier-made timer first on ties. The socket, lobby and resource
 * doubles record what the client does or serve what tests set up.
 */
#include "support/fake_platform.h"

#include <algorithm>

namespace zindle::testing {

// A destroyed timer leaves both lists, so neither keeps its pointer.
FakeTimer::~FakeTimer() { sched_.Forget(this); }

void FakeTimer::SetInterval(int ms) {
    interval_ = ms;
    // A running timer restarts its wait from now; a stopped one gets its due time only when Start
    // runs.
    if (active_) due = sched_.Now() + interval_;
}

void FakeTimer::Start() {
    // listed_ keeps a restarted timer from entering the started list twice before Advance has
    // dropped it.
    if (!listed_) sched_.List(this);
    listed_ = true;
    active_ = true;
    due = sched_.Now() + interval_;
}

std::unique_ptr<platform::Timer> FakeScheduler::CreateTimer() {
    auto t = std::make_unique<FakeTimer>(*this, made_++);
    timers_.push_back(t.get());
    return t;
}

void FakeScheduler::Forget(FakeTimer* t) {
    std::erase(timers_, t);
    std::erase(started_, t);
}

void FakeScheduler::List(FakeTimer* t) {
    // Insertion by made keeps the list in creation order; made values are unique because made_
    // only grows.
    const auto at = std::upper_bound(started_.begin(), started_.end(), t->made,
                                     [](std::uint64_t made, const FakeTimer* x) { return made < x->made; });
    started_.insert(at, t);
}

void FakeScheduler::Advance(std::int64_t ms) {
    const std::int64_t end = clock_.now + ms;
    for (;;) {
        // The next one due (the one made first among those due at once); timers found
        // stopped leave the list until they start again.
        FakeTimer* next = nullptr;
        std::size_t kept = 0;
        for (FakeTimer* t : started_) {
            if (!t->IsActive()) {
                t->listed_ = false;
                continue;
            }
            started_[kept++] = t;
            // The strict < keeps the first of equal due times, which is the earliest made because
            // the list is in made order.
            if (t->due <= end && (next == nullptr || t->due < next->due)) next = t;
        }
        started_.resize(kept);
        if (next == nullptr) break;
        // The clock never moves back: a timer due at 1000 when now is 1050, say after Block, fires
        // at 1050.
        clock_.now = std::max(clock_.now, next->due);
        // An interval of 0 counts as 1 ms, so such a timer at 1000 next comes due at 1001 instead
        // of firing forever at one instant.
        next->due = clock_.now + std::max(1, next->Interval());
        ++next->fired;
        // The scan restarts after each firing, so timers the callback starts or stops are seen at
        // once.
        if (next->onTimeout) next->onTimeout();
    }
    // With nothing left due, the clock still reaches end.
    clock_.now = std::max(clock_.now, end);
}

bool FakeWaits::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    // Time moves in 10 ms steps, so a timeout of 15 advances 20 ms before giving up.
    for (int waited = 0; !done() && waited < timeoutMs; waited += 10) sched_.Advance(10);
    return done();
}

bool FakeSocket::Send(std::span<const std::uint8_t> bytes) {
    if (state != kConnected) return false;
    sent.emplace_back(bytes.begin(), bytes.end());
    return true;
}

std::size_t FakeSocket::Read(std::span<std::uint8_t> into) {
    // A short buffer takes only the front; the rest waits for the next Read.
    const std::size_t n = std::min(into.size(), unread.size());
    std::copy_n(unread.begin(), n, into.begin());
    unread.erase(unread.begin(), unread.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void FakeSocket::Feed(const std::vector<std::uint8_t>& bytes) {
    unread.insert(unread.end(), bytes.begin(), bytes.end());
    if (onReadable) onReadable();
}

bool FakeLobby::Post(const std::string& t, std::uint32_t m) {
    // Nothing is recorded unless the lobby is present under that title.
    if (!Find(t)) return false;
    posted.push_back(m);
    return true;
}

std::optional<std::vector<std::uint8_t>> FakeResources::Load(const std::string& type, int id) const {
    const auto it = items.find({type, id});
    if (it == items.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> FakeResources::LoadFine(const std::string& type, int id) const {
    // Counts misses as well as hits; the counter is mutable because LoadFine is const.
    ++fineReads;
    const auto it = fineItems.find({type, id});
    if (it == fineItems.end()) return std::nullopt;
    return it->second;
}

}  // namespace zindle::testing
