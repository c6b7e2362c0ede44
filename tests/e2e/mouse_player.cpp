/*
 * Reads the client's state dump and plays a turn through real mouse clicks at the centres of
 * controls. Each MousePlayer::Step parses a fresh dump and makes at most one click. That click
 * either switches the prediction mode, adds a kind to the tray, or confirms with Operation(5).
 * Callers repeat Step until it returns false. The call counters and the turn advance only when a
 * dump read after the confirm shows turnCallSent.
 */
#include "mouse_player.h"

#include <QJsonArray>
#include <QThread>

#include "dump_json.h"

namespace zindle::e2e {

// A control that is not in the dump counts as not shown.
bool Shown(const QJsonObject& d, const QString& name) { return ControlOf(d, name)["visible"].toBool(); }

int NamedSeats(const QJsonObject& d) {
    int n = 0;
    for (const auto seat : TableOf(d)["seats"].toArray()) n += seat.toObject()["name"].toString().isEmpty() ? 0 : 1;
    return n;
}
std::set<int> CalledKinds(const QJsonObject& d) {
    std::set<int> kinds;
    for (const auto k : TableOf(d)["calledKinds"].toArray()) kinds.insert(k.toInt());
    return kinds;
}

std::vector<std::string> Lines(const QJsonObject& d, const QString& control, const QString& window) {
    std::vector<std::string> out;
    for (const auto line : ControlOf(d, control, window)["lines"].toArray()) out.push_back(line.toString().toStdString());
    return out;
}
bool HistoryHas(const QJsonObject& d, const std::string& line) {
    for (const auto& l : Lines(d, "Text1", "Talk")) {
        if (l == line) return true;
    }
    return false;
}
bool StripHas(const QJsonObject& d, const std::string& line) {
    for (const char* strip : {"Sysmsg(0)", "Sysmsg(1)"}) {
        for (const auto& l : Lines(d, strip)) {
            if (l == line) return true;
        }
    }
    return false;
}
bool AnyChatLineHas(const QJsonObject& d, const std::string& part) {
    std::vector<std::string> all = Lines(d, "Text1", "Talk");
    for (const char* strip : {"Sysmsg(0)", "Sysmsg(1)"}) {
        for (const auto& l : Lines(d, strip)) all.push_back(l);
    }
    for (const auto& l : all) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}
// Returns the seat's index in the dump's seats array, or -1 when no seat has that name.
int ViewSeatOf(const QJsonObject& d, const QString& name) {
    const QJsonArray seats = TableOf(d)["seats"].toArray();
    for (int v = 0; v < seats.size(); ++v) {
        if (seats[v].toObject()["name"].toString() == name) return v;
    }
    return -1;
}

bool MousePlayer::ClickControl(const QJsonObject& d, const QString& name) {
    const QJsonObject table = WindowOf(d, "MainForm");
    const QJsonObject c = ControlOf(d, name);
    if (c.isEmpty()) return false;
    // Control coordinates are relative to the MainForm window, so the window's left and top are
    // added. For example, left 100, x 20 and width 40 give a click at x = 140.
    const double x = table["left"].toDouble() + c["x"].toDouble() + c["width"].toDouble() / 2;
    const double y = table["top"].toDouble() + c["y"].toDouble() + c["height"].toDouble() / 2;
    const bool done = display_.Click(x, y);
    QThread::msleep(150);  // let the client take it in before the next look
    return done;
}

bool MousePlayer::Step() {
    const QJsonObject d = Parse(client_.Dump());
    const QJsonObject t = TableOf(d);
    // There is nothing to do unless the client may operate, has not yet sent its call, and shows
    // the confirm button.
    if (!t["canOperate"].toBool() || t["turnCallSent"].toBool() || !Shown(d, "Operation(5)")) return false;
    // Turns listed in winTurns_ name 3 kinds in win mode; every other turn names 1 kind in tile
    // mode.
    const bool win = winTurns_.count(turn_) != 0;
    const int wanted = win ? 3 : 1;
    const int chosen = t["clickCount"].toInt();
    // In the wrong mode, or with the kind tray hidden, this Step only clicks the mode button; kind
    // picking waits for a later Step.
    if (t["predictMode"].toInt() != (win ? kWinMode : kTileMode) || !Shown(d, "MJ_Oper(0)")) {
        return ClickControl(d, win ? "Operation(3)" : "Operation(2)");
    }
    if (chosen < wanted) {
        const std::set<int> called = CalledKinds(d);
        std::set<int> inTray;
        for (const auto k : t["chosenKinds"].toArray()) inTray.insert(k.toInt());
        for (int k = 0; k < 27; ++k) {
            // Because 7 and 27 share no factor, k = 0..26 reaches every kind exactly once. For
            // turn 1, k = 0 gives kind 5 and k = 1 gives kind 12.
            const int kind = (k * 7 + turn_ * 5) % 27;  // spread over the three suits
            // Kinds already in the tray are skipped; a tile call also skips kinds already called.
            if ((!win && called.count(kind) != 0) || inTray.count(kind) != 0) continue;
            return ClickControl(d, QString("MJ_Oper(%1)").arg(kind));
        }
        return false;
    }
    // The chosen kinds are read before the confirm click, so the kinds recorded are the ones that
    // were chosen when confirming.
    const QJsonArray named = t["chosenKinds"].toArray();
    const bool clicked = ClickControl(d, "Operation(5)");
    // If the click did not lead to a sent call, the counters and turn stay unchanged, so the next
    // Step tries again.
    if (clicked && Parse(client_.Dump())["table"].toObject()["turnCallSent"].toBool()) {
        ++(win ? winCalls : tileCalls);
        if (!win) {
            for (const auto k : named) tileKinds.insert(k.toInt());
        }
        ++turn_;
    }
    return clicked;
}

}  // namespace zindle::e2e
