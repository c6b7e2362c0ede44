#pragma once
// A player at a client under an X display of its own: it reads the client's state dump and
// clicks what a player would. With the dump's readers the end-to-end tests of whole hands
// share.

#include <QJsonObject>
#include <QString>

#include <set>
#include <string>
#include <vector>

#include "peers.h"

namespace zindle::e2e {

bool Shown(const QJsonObject& d, const QString& name);
// Seats with a player's name.
int NamedSeats(const QJsonObject& d);
std::set<int> CalledKinds(const QJsonObject& d);
// Lines of a list box of the dump.
std::vector<std::string> Lines(const QJsonObject& d, const QString& control, const QString& window = "MainForm");
bool HistoryHas(const QJsonObject& d, const std::string& line);
bool StripHas(const QJsonObject& d, const std::string& line);
bool AnyChatLineHas(const QJsonObject& d, const std::string& part);
// The view seat at which this client sees the player of that name, -1 when none.
int ViewSeatOf(const QJsonObject& d, const QString& name);

// One player at one client: it reads the client's state dump and clicks what a player
// would. A turn gets a tile call on a kind nobody has called yet, or, on the turns asked
// for, a win call of three kinds.
class MousePlayer {
public:
    MousePlayer(ClientProcess& client, const XDisplay& display) : client_(client), display_(display) {}

    // A click on the middle of a control of the table window.
    bool ClickControl(const QJsonObject& d, const QString& name);
    // One look at the client and at most one click. True when it clicked.
    bool Step();
    void WinCallOnTurn(int turn) { winTurns_.insert(turn); }

    int tileCalls = 0;
    int winCalls = 0;
    std::set<int> tileKinds;  // kinds this player named in tile calls

private:
    static constexpr int kTileMode = 1;
    static constexpr int kWinMode = 2;
    ClientProcess& client_;
    const XDisplay& display_;
    int turn_ = 0;
    std::set<int> winTurns_;
};

}  // namespace zindle::e2e
