#pragma once
// The lobby stand-in itself, shared by its window and its headless console: the channel
// the client talks on, the client it launches, what each message means and the state the
// client asks the lobby's window to take. The views only show and forward.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <string>

#include "lobby/client_line.h"
#include "lobby/client_launcher.h"
#include "lobby/lobby_channel_server.h"
#include "lobby/message_meanings.h"

namespace zindle::lobby {

struct LobbyConfig {
    std::string titleUtf8;
    QString clientProgram;
    QString clientLine;  // a player's line; holds the credential: never shown
};

enum class LobbyWindowState { Normal, Minimised };

class LobbyCore : public QObject {
    Q_OBJECT

public:
    explicit LobbyCore(LobbyConfig config, QObject* parent = nullptr);

    const std::string& Title() const { return config_.titleUtf8; }
    const QString& ClientProgram() const { return config_.clientProgram; }

    bool Listen(QString* error);
    QString ChannelPath() const { return channel_.Path(); }
    int Connections() const { return channel_.Connections(); }

    bool Launch(QString* error);
    // Launches the client as a watcher of `target` instead of a player.
    bool Watch(const WatchTarget& target, QString* error);
    bool ClientRunning() const { return launcher_.Running(); }
    // Ends a running client (politely, then by force).
    void StopClient() { launcher_.Stop(); }

    // Sends to every connected client; false, with nothing sent, when none is connected.
    bool Send(std::uint32_t message, QString* error);

    // Where the client last asked the lobby's window to be; Normal until it asks.
    LobbyWindowState WindowState() const { return windowState_; }

signals:
    void clientConnected();
    void clientDisconnected();
    void messageReceived(quint32 message, const QString& meaning);
    void messageSent(quint32 message, const QString& meaning);
    // The client asked for the lobby's window to be restored (shown normal and raised) or
    // minimised; sent on every request, also when the state does not change.
    void windowStateRequested(zindle::lobby::LobbyWindowState state);
    // `watching`: empty for a player, else what the watcher watches ("table 3").
    void clientLaunched(const QString& watching);
    // After the client's last messages have been read.
    void clientExited(int code, bool crashed);

private:
    bool Start(const QString& line, const QString& watching, QString* error);
    void OnMessage(std::uint32_t message);
    void OnClientFinished(int code, bool crashed);
    void ReportExit();

    LobbyConfig config_;
    LobbyChannelServer channel_;
    ClientLauncher launcher_;
    LobbyWindowState windowState_ = LobbyWindowState::Normal;
    // Between the client's exit and its report: waits for its connections to close, so
    // that what it posted last is not lost behind the exit.
    QTimer exitSettle_;
    int exitCode_ = 0;
    bool exitCrashed_ = false;
    bool exitPending_ = false;
};

}  // namespace zindle::lobby
