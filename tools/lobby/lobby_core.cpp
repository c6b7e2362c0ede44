/*
 * Ties the channel server and the client launcher together and turns their events into the signals
 * the views listen to. Received messages are reported with their meaning and may request a window
 * state; sent messages are reported only when some client took them. When the client process
 * finishes, its exit is held in exitPending_ until every channel connection has closed or the
 * settle timer fires, so its last messages come before clientExited. ReportExit alone clears that
 * state, and no client can be started while it is set.
 */
#include "lobby/lobby_core.h"

namespace zindle::lobby {

namespace {
// The longest an exit report waits for the client's connections to close.
constexpr int kExitSettleMs = 1000;
}

LobbyCore::LobbyCore(LobbyConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    exitSettle_.setSingleShot(true);
    exitSettle_.setInterval(kExitSettleMs);
    connect(&exitSettle_, &QTimer::timeout, this, &LobbyCore::ReportExit);
    connect(&channel_, &LobbyChannelServer::connected, this, &LobbyCore::clientConnected);
    connect(&channel_, &LobbyChannelServer::disconnected, this, [this] {
        emit clientDisconnected();
        // The last connection closing ends the wait early instead of waiting out the timer.
        if (exitPending_ && channel_.Connections() == 0) ReportExit();
    });
    connect(&channel_, &LobbyChannelServer::messageReceived, this, &LobbyCore::OnMessage);
    connect(&launcher_, &ClientLauncher::finished, this, &LobbyCore::OnClientFinished);
}

bool LobbyCore::Listen(QString* error) { return channel_.Listen(config_.titleUtf8, error); }

bool LobbyCore::Launch(QString* error) { return Start(config_.clientLine, {}, error); }

bool LobbyCore::Watch(const WatchTarget& target, QString* error) {
    // A watcher gets the player's line with WatchNumber's text appended; the description becomes
    // the watching text of clientLaunched.
    return Start(config_.clientLine + QString::fromStdString(WatchNumber(target)),
                 QString::fromStdString(DescribeWatchTarget(target)), error);
}

bool LobbyCore::Start(const QString& line, const QString& watching, QString* error) {
    // Refused while the previous client's exit still waits to be reported.
    if (exitPending_) {
        *error = "the client is still ending";
        return false;
    }
    if (!launcher_.Launch(config_.clientProgram, line, error)) return false;
    emit clientLaunched(watching);
    return true;
}

bool LobbyCore::Send(std::uint32_t message, QString* error) {
    // Reaching nobody, whether no peer exists or every write fell short, is a failure and emits no
    // messageSent.
    if (channel_.Send(message) == 0) {
        *error = "no client is connected; " + QString::number(message) + " not sent";
        return false;
    }
    emit messageSent(message, QString::fromStdString(LobbyMessageMeaning(message)));
    return true;
}

void LobbyCore::OnMessage(std::uint32_t message) {
    emit messageReceived(message, QString::fromStdString(ClientMessageMeaning(message)));
    switch (WindowRequestFor(message)) {
        case WindowRequest::Restore:
            windowState_ = LobbyWindowState::Normal;
            emit windowStateRequested(windowState_);
            break;
        case WindowRequest::Minimise:
            windowState_ = LobbyWindowState::Minimised;
            emit windowStateRequested(windowState_);
            break;
        case WindowRequest::None: break;
    }
}

void LobbyCore::OnClientFinished(int code, bool crashed) {
    exitCode_ = code;
    exitCrashed_ = crashed;
    exitPending_ = true;
    // A client that posted and ended at once may have a connection still waiting to be
    // taken; take it now so that its messages are reported before the exit.
    channel_.AcceptWaiting();
    // AcceptWaiting can take a peer that is already unconnected and drop it; the disconnected
    // handler then finds no connections and calls ReportExit, which clears exitPending_.
    if (!exitPending_) return;  // its connection came and went while being taken
    if (channel_.Connections() == 0) {
        ReportExit();
    } else {
        exitSettle_.start();
    }
}

void LobbyCore::ReportExit() {
    // Guards against a second report, since the timer and the last disconnect can both arrive for
    // one exit.
    if (!exitPending_) return;
    exitPending_ = false;
    exitSettle_.stop();
    emit clientExited(exitCode_, exitCrashed_);
}

}  // namespace zindle::lobby
