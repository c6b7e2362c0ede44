#pragma once
// The lobby's window: the messages in both directions, the client's state, and buttons
// for what a lobby can tell the client. Everything it shows comes from LobbyCore.

#include <QWidget>

#include <cstdint>

#include "lobby/client_line.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace zindle::lobby {

class LobbyCore;
enum class LobbyWindowState;

class LobbyWindow : public QWidget {
    Q_OBJECT

public:
    explicit LobbyWindow(LobbyCore& core, QWidget* parent = nullptr);

    // Launches the client; a failure is shown in the window's list.
    void Launch();
    // Launches the client as a watcher of what the watch controls name.
    void Watch();
    void SetWatchTarget(const WatchTarget& target);
    WatchTarget CurrentWatchTarget() const;

private:
    void AddLine(const QString& text);
    void ApplyWindowState(LobbyWindowState state);
    void Send(std::uint32_t message);
    void Refresh();

    LobbyCore& core_;
    QLabel* status_ = nullptr;
    QListWidget* log_ = nullptr;
    QPushButton* launch_ = nullptr;
    QComboBox* watchKind_ = nullptr;
    QSpinBox* watchNumber_ = nullptr;
    QPushButton* watch_ = nullptr;
    QList<QPushButton*> sendButtons_;
    QString clientState_;
};

}  // namespace zindle::lobby
