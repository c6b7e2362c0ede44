#pragma once
// Log lines to standard error (or a test's stream), filtered by level.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace zindle::server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

std::optional<LogLevel> ParseLogLevel(std::string_view text);

class Logger {
public:
    explicit Logger(LogLevel level, std::ostream* out = nullptr);
    bool Enabled(LogLevel level) const { return level <= level_; }
    void Log(LogLevel level, std::string_view text);
    void Error(std::string_view t) { Log(LogLevel::Error, t); }
    void Warn(std::string_view t) { Log(LogLevel::Warn, t); }
    void Info(std::string_view t) { Log(LogLevel::Info, t); }
    void Debug(std::string_view t) { Log(LogLevel::Debug, t); }

private:
    LogLevel level_;
    std::ostream* out_;
};

// Text from a client made safe for a log line: printable ASCII kept, anything else as \xNN.
std::string Printable(std::string_view bytes);

}  // namespace zindle::server
