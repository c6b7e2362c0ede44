/*
 * Implements the logger. Each line is stamped in whole seconds when it is logged. It is then
 * written at once to a given stream, or queued for a writer thread that drains the queue in
 * batches to standard error. One mutex guards the queue, the per-kind rate windows and the busy
 * and stop flags. Flush waits on idle_ until the writer has emptied the queue and finished its
 * batch. The writer returns only when stop_ is set and the queue is empty, so the destructor's
 * join comes after every queued line is written.
 */
#include "server/logger.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zindle::server {

namespace {
constexpr std::size_t kMaxQueuedLines = 100000;  // past this a stalled stderr loses lines, not memory
constexpr int kWriterNice = 5;                   // the game thread comes first

std::int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

// "warn" and "warning" both give Warn; any other text, including other capitalisation, gives
// nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view text) {
    if (text == "error") return LogLevel::Error;
    if (text == "warn" || text == "warning") return LogLevel::Warn;
    if (text == "info") return LogLevel::Info;
    if (text == "debug") return LogLevel::Debug;
    return std::nullopt;
}

Logger::Logger(LogLevel level, std::ostream* out) : level_(level), out_(out) {
    if (!out_) writer_ = std::thread([this] { Run(); });
}

Logger::~Logger() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
}

void Logger::Log(LogLevel level, std::string_view text) {
    if (!Enabled(level)) return;
    const std::int64_t at = UnixSeconds();
    std::lock_guard lock(mutex_);
    if (out_) {
        Write(level, at, text);
        return;
    }
    // A full queue drops the new line without blocking the caller.
    if (queue_.size() >= kMaxQueuedLines) return;
    queue_.push_back(Line{level, at, std::string(text)});
    // Only the first line into an empty queue wakes the writer. The writer checks the queue under
    // this mutex before it sleeps, so later lines wait for the batch it takes next.
    if (queue_.size() == 1) wake_.notify_one();
}

bool Logger::Admit(std::string_view kind, std::uint64_t& suppressed) {
    const std::int64_t second = UnixSeconds();
    std::lock_guard lock(mutex_);
    auto it = windows_.find(kind);
    if (it == windows_.end()) it = windows_.emplace(std::string(kind), Window{}).first;
    Window& w = it->second;
    // A second line of a kind within the same wall-clock second is counted, not logged. Example:
    // lines at 10.1, 10.5, 10.9 and 11.2 s; the first is admitted, the next two raise suppressed
    // to 2, and the one at 11.2 is admitted with suppressed = 2.
    if (w.second == second) {
        ++w.suppressed;
        return false;
    }
    w.second = second;
    suppressed = w.suppressed;
    w.suppressed = 0;
    return true;
}

void Logger::Write(LogLevel level, std::int64_t unixSeconds, std::string_view text) {
    // Indexed by the LogLevel value, 0 to 3 in enum order.
    static constexpr const char* kNames[] = {"error", "warn", "info", "debug"};
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::ostream& out = out_ ? *out_ : std::cerr;
    out << stamp << " zindle-server " << kNames[static_cast<int>(level)] << ": " << text << '\n';
    // A given stream is flushed after every line; the writer flushes standard error once per
    // batch.
    if (out_) out.flush();
}

void Logger::Run() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kWriterNice);
    std::vector<Line> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty() && stop_) return;
        // Takes the whole queue at once and leaves an empty vector behind; the lines are written
        // with the lock released, so loggers never wait on a slow standard error.
        batch.swap(queue_);
        // Keeps Flush waiting while the taken batch is still being written, even though queue_ is
        // already empty.
        busy_ = true;
        lock.unlock();
        for (const Line& l : batch) Write(l.level, l.at, l.text);
        std::cerr.flush();
        batch.clear();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void Logger::Flush() {
    // Without a writer thread every line is written during Log, so there is nothing to wait for.
    if (!writer_.joinable()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string Printable(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Backslash is escaped too, so client text such as a literal "\x41" cannot pass for an
        // escape in the log.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out;
}

}  // namespace zindle::server
