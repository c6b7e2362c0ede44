#pragma once
// The lobby's window: the messages in both directions, the client's state, and buttons
// for what a lobby can tell the client. Everything it shows comes from LobbyCore.

#include <QWidget>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

namespace zindle::lobby {

class LobbyCore;
enum class LobbyWindowState;

class LobbyWindow : public QWidget {
    Q_OBJECT

public:
    explicit LobbyWindow(LobbyCore& core, QWidget* parent = nullptr);

    // Launches the client; a failure is shown in the window's list.
    void Launch();

private:
    void AddLine(const QString& text);
    void ApplyWindowState(LobbyWindowState state);
    void Send(std::uint32_t message);
    void Refresh();

    LobbyCore& core_;
    QLabel* status_ = nullptr;
    QListWidget* log_ = nullptr;
    QPushButton* launch_ = nullptr;
    QList<QPushButton*> sendButtons_;
    QString clientState_;
};

}  // namespace zindle::lobby
