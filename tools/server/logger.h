#pragma once
// Log lines to standard error (or a test's stream), filtered by level before anything is
// formatted. The server's own logger writes from a thread of its own, so that the game
// thread never waits for a terminal or a pipe; a test's logger writes at once. Lines of a
// kind that can come in floods (bad packets, refused logins) are limited to one a second
// per kind, with a count of those left out. Safe to use from any thread.

#include <condition_variable>

#include "server/pi_mutex.h"
#include <cstdint>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace zindle::server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

std::optional<LogLevel> ParseLogLevel(std::string_view text);

namespace log_detail {
inline void Append(std::string& out, std::string_view s) { out.append(s); }
inline void Append(std::string& out, const char* s) { out.append(s); }
inline void Append(std::string& out, const std::string& s) { out.append(s); }
inline void Append(std::string& out, char c) { out.push_back(c); }
template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>, int> = 0>
void Append(std::string& out, T v) {
    out.append(std::to_string(v));
}
}  // namespace log_detail

class Logger {
public:
    // out: write there at once (tests); nothing: standard error, from a writer thread.
    explicit Logger(LogLevel level, std::ostream* out = nullptr);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool Enabled(LogLevel level) const { return level <= level_; }
    void Log(LogLevel level, std::string_view text);

    template <typename... Parts>
    void Error(const Parts&... parts) { Format(LogLevel::Error, parts...); }
    template <typename... Parts>
    void Warn(const Parts&... parts) { Format(LogLevel::Warn, parts...); }
    template <typename... Parts>
    void Info(const Parts&... parts) { Format(LogLevel::Info, parts...); }
    template <typename... Parts>
    void Debug(const Parts&... parts) { Format(LogLevel::Debug, parts...); }

    // At most one line a second of `kind` (a fixed text naming the kind); the next line
    // that gets through says how many were left out.
    template <typename... Parts>
    void Limited(LogLevel level, std::string_view kind, const Parts&... parts) {
        if (!Enabled(level)) return;
        std::uint64_t suppressed = 0;
        if (!Admit(kind, suppressed)) return;
        std::string text;
        (log_detail::Append(text, parts), ...);
        if (suppressed > 0) text += " (" + std::to_string(suppressed) + " more like it left out)";
        Log(level, text);
    }

    // Waits until every line so far is written.
    void Flush();

private:
    template <typename... Parts>
    void Format(LogLevel level, const Parts&... parts) {
        if (!Enabled(level)) return;
        std::string text;
        (log_detail::Append(text, parts), ...);
        Log(level, text);
    }
    bool Admit(std::string_view kind, std::uint64_t& suppressed);
    void Write(LogLevel level, std::int64_t unixSeconds, std::string_view text);
    void Run();

    LogLevel level_;
    std::ostream* out_;
    PiMutex mutex_;
    struct Window {
        std::int64_t second = -1;
        std::uint64_t suppressed = 0;
    };
    std::map<std::string, Window, std::less<>> windows_;
    struct Line {
        LogLevel level;
        std::int64_t at;
        std::string text;
    };
    std::vector<Line> queue_;
    std::condition_variable_any wake_;
    std::condition_variable_any idle_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread writer_;
};

// Text from a client made safe for a log line: printable ASCII kept, anything else as \xNN.
std::string Printable(std::string_view bytes);

}  // namespace zindle::server
