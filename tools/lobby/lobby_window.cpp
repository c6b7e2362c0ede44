/*
 * Builds the lobby's window on LobbyCore's state and signals: a status label, a timestamped log, a
 * launch button, one send button per number in kButtonMessages and a watch row. Clicks go to
 * LobbyCore. Each core signal appends a log line, and those that change the connection count or
 * client state also call Refresh. Refresh rewrites the status, enables launch and watch only while
 * no client runs, and enables the send buttons only while a connection exists. Each widget gets an
 * object name, so it can be found by that name.
 */
#include "lobby/lobby_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

#include "lobby/lobby_core.h"
#include "lobby/message_meanings.h"

namespace zindle::lobby {

namespace {
// Each number gets a button labelled with its LobbyMessageMeaning and the number, and named send
// plus the number, e.g. send22.
constexpr std::uint32_t kButtonMessages[] = {22, 771, 1024, 1125};
}

LobbyWindow::LobbyWindow(LobbyCore& core, QWidget* parent) : QWidget(parent), core_(core) {
    setWindowTitle(QString::fromStdString(core_.Title()));
    setObjectName("lobbyWindow");

    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log_ = new QListWidget(this);
    log_->setObjectName("messages");

    launch_ = new QPushButton("Launch the client", this);
    launch_->setObjectName("launch");
    connect(launch_, &QPushButton::clicked, this, &LobbyWindow::Launch);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(launch_);
    for (const std::uint32_t m : kButtonMessages) {
        auto* b = new QPushButton(QString("%1 (%2)").arg(QString::fromStdString(LobbyMessageMeaning(m))).arg(m), this);
        b->setObjectName(QString("send%1").arg(m));
        connect(b, &QPushButton::clicked, this, [this, m] { Send(m); });
        buttons->addWidget(b);
        sendButtons_.append(b);
    }
    // Watching: a table by its number, or the table where a player (by id) sits.
    watchKind_ = new QComboBox(this);
    watchKind_->setObjectName("watchKind");
    // Each item carries its WatchTarget::Kind as an int, which SetWatchTarget looks up and
    // CurrentWatchTarget casts back.
    watchKind_->addItem("table", static_cast<int>(WatchTarget::Kind::Table));
    watchKind_->addItem("player", static_cast<int>(WatchTarget::Kind::Player));
    watchNumber_ = new QSpinBox(this);
    watchNumber_->setObjectName("watchNumber");
    // From 1 up to the largest value an int, and so a QSpinBox, can hold.
    watchNumber_->setRange(1, 2147483647);
    watch_ = new QPushButton("Watch", this);
    watch_->setObjectName("watch");
    connect(watch_, &QPushButton::clicked, this, &LobbyWindow::Watch);
    auto* watchRow = new QHBoxLayout;
    watchRow->addWidget(watch_);
    watchRow->addWidget(watchKind_);
    watchRow->addWidget(watchNumber_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(log_, 1);
    layout->addLayout(buttons);
    layout->addLayout(watchRow);

    connect(&core_, &LobbyCore::clientConnected, this, [this] {
        AddLine("client connected");
        Refresh();
    });
    connect(&core_, &LobbyCore::clientDisconnected, this, [this] {
        AddLine("client disconnected");
        Refresh();
    });
    connect(&core_, &LobbyCore::messageReceived, this,
            [this](quint32 m, const QString& meaning) { AddLine(QString("client → lobby  %1  %2").arg(m).arg(meaning)); });
    connect(&core_, &LobbyCore::messageSent, this,
            [this](quint32 m, const QString& meaning) { AddLine(QString("lobby → client  %1  %2").arg(m).arg(meaning)); });
    connect(&core_, &LobbyCore::windowStateRequested, this, &LobbyWindow::ApplyWindowState);
    connect(&core_, &LobbyCore::clientLaunched, this, [this](const QString& watching) {
        // The state reads "running" for a player or, for example, "watching table 3" for a
        // watcher, and Refresh shows it in the status.
        clientState_ = watching.isEmpty() ? QString("running") : "watching " + watching;
        AddLine("launched " + core_.ClientProgram() + (watching.isEmpty() ? QString() : " watching " + watching));
        Refresh();
    });
    connect(&core_, &LobbyCore::clientExited, this, [this](int code, bool crashed) {
        // A crash shows "crashed" and no code; otherwise "exited with N".
        clientState_ = crashed ? QString("crashed") : QString("exited with %1").arg(code);
        AddLine("client " + clientState_);
        Refresh();
    });

    // Set before the first Refresh, so the status never shows an empty client state.
    clientState_ = "not running";
    resize(720, 360);
    Refresh();
}

void LobbyWindow::AddLine(const QString& text) {
    log_->addItem(QTime::currentTime().toString("HH:mm:ss") + "  " + text);
    log_->scrollToBottom();
}

void LobbyWindow::ApplyWindowState(LobbyWindowState state) {
    if (state == LobbyWindowState::Minimised) {
        // Minimising returns without raising or activating.
        showMinimized();
        return;
    }
    // Restores from minimised, then raises the window and gives it focus.
    showNormal();
    raise();
    activateWindow();
}

void LobbyWindow::Launch() {
    QString error;
    // Refresh runs on success and failure alike, so the launch and watch buttons follow
    // ClientRunning at once.
    if (!core_.Launch(&error)) AddLine("cannot launch: " + error);
    Refresh();
}

void LobbyWindow::Watch() {
    QString error;
    if (!core_.Watch(CurrentWatchTarget(), &error)) AddLine("cannot launch a watcher: " + error);
    Refresh();
}

void LobbyWindow::SetWatchTarget(const WatchTarget& target) {
    // findData gives -1 for a kind not in the box, which leaves nothing selected.
    watchKind_->setCurrentIndex(watchKind_->findData(static_cast<int>(target.kind)));
    // The spin box clamps a number outside its range.
    watchNumber_->setValue(target.number);
}

WatchTarget LobbyWindow::CurrentWatchTarget() const {
    WatchTarget t;
    t.kind = static_cast<WatchTarget::Kind>(watchKind_->currentData().toInt());
    t.number = watchNumber_->value();
    return t;
}

void LobbyWindow::Send(std::uint32_t message) {
    QString error;
    // Only failures are logged here; a sent message is logged by the messageSent handler.
    if (!core_.Send(message, &error)) AddLine(error);
}

void LobbyWindow::Refresh() {
    status_->setText(QString("Channel: %1\nClient: %2 — %3 connection(s)")
                         .arg(core_.ChannelPath(), clientState_)
                         .arg(core_.Connections()));
    launch_->setEnabled(!core_.ClientRunning());
    watch_->setEnabled(!core_.ClientRunning());
    // Send buttons follow the connection count, not ClientRunning, since any program may connect
    // to the channel.
    for (QPushButton* b : sendButtons_) b->setEnabled(core_.Connections() > 0);
}

}  // namespace zindle::lobby
