#pragma once
// The lobby without a window: commands from standard input, one line per event on
// standard output (flushed at once, so a program reading the lines sees each in time),
// errors on standard error.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <string>

namespace zindle::lobby {

class LobbyCore;

class HeadlessConsole : public QObject {
    Q_OBJECT

public:
    // Ends the application with the client's exit code when the client ends.
    explicit HeadlessConsole(LobbyCore& core, QObject* parent = nullptr);

private:
    void ReadInput();
    void Run(const std::string& line);

    LobbyCore& core_;
    QSocketNotifier input_;
    QByteArray pending_;  // the start of a line still being typed
};

// One line on standard output or standard error, flushed.
void PrintLine(const std::string& line);
void PrintError(const std::string& line);

}  // namespace zindle::lobby
