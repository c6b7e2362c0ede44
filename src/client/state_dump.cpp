/*
 * Turns the client's state into one JSON object and writes it to a file. StateDumpJson writes the
 * run flags, then the net, launch, screen, table, sound, chat and web sections, and for
 * DumpPart::Whole every window with its controls. Each Dump helper opens one keyed object or array
 * and closes it again, so the call order is the key order in the file. WriteStateDump writes the
 * text to a file beside the target and renames it into place only after the write went through, so
 * a failed write leaves the previous dump as it was.
 */
#include "client/state_dump.h"

#include <cstdio>
#include <fstream>

#include "client/client.h"
#include "game/results_file.h"
#include "client/json_writer.h"

namespace zindle::client {

namespace {

// Writes one window object: its flags and geometry, then its controls in stacking order, each with
// its index in that order as stack.
void DumpWindow(JsonWriter& j, const platform::Window& w) {
    j.BeginObject();
    j.Field("name", w.Name()).Field("caption", w.Caption()).Field("visible", w.Visible());
    j.Field("minimised", w.State() == platform::WindowState::Minimised);
    j.Field("topMost", w.TopMost()).Field("opacity", w.Opacity());
    const auto& wg = w.Geom();
    j.Field("left", wg.left).Field("top", wg.top).Field("width", wg.width).Field("height", wg.height);
    j.Key("controls").BeginArray();
    const auto& stack = w.Stacking();
    for (std::size_t z = 0; z < stack.size(); ++z) {
        const platform::Control& ctl = *stack[z];
        const auto& g = ctl.Geom();
        j.BeginObject();
        j.Field("name", ctl.Name()).Field("kind", platform::KindName(ctl.Kind()));
        j.Field("visible", ctl.Visible()).Field("enabled", ctl.Enabled());
        j.Field("left", g.left).Field("top", g.top).Field("width", g.width).Field("height", g.height);
        // Where it stands in the window, through its containers (what a click must hit).
        const auto placed = ctl.AbsoluteGeometry();
        j.Field("x", placed.left).Field("y", placed.top);
        j.Field("stack", static_cast<int>(z)).Field("picture", ctl.Picture());
        j.Field("caption", ctl.Caption()).Field("fontSize", ctl.FontSize());
        // The cast makes the colour go through the integer overload of Value.
        j.Field("foreColor", static_cast<long long>(ctl.ForeColor()));
        // Some fields appear only for some controls: toolTip when set, text for text boxes, and
        // list position and lines for list boxes. A reader must allow them to be absent.
        if (!ctl.ToolTip().empty()) j.Field("toolTip", ctl.ToolTip());
        if (ctl.Kind() == platform::ControlKind::TextBox) j.Field("text", ctl.Text());
        if (ctl.Kind() == platform::ControlKind::ListBox) {
            j.Field("topIndex", ctl.TopIndex()).Field("listIndex", ctl.ListIndex());
            j.Key("lines").BeginArray();
            for (const auto& line : ctl.Lines()) j.Value(line);
            j.EndArray();
        }
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
}

// Writes one object per entry of custom. Detail, zongFen, xiaoJi and zuiZhongFen are indexed with
// the same s, so each must have at least as many entries.
void DumpSeats(JsonWriter& j, const game::TableState& t) {
    j.Key("seats").BeginArray();
    for (std::size_t s = 0; s < t.custom.size(); ++s) {
        const auto& cu = t.custom[s];
        const auto& d = t.Detail[s];
        j.BeginObject();
        // seatBit is cast to int so it is written as a number.
        j.Field("name", cu.name).Field("seatBit", static_cast<int>(cu.seatBit)).Field("score", cu.score);
        j.Field("unick", d.unick).Field("uface", d.uface).Field("ucoin", d.ucoin).Field("uscore", d.uscore);
        j.Field("ulevel", d.ulevel).Field("uwin", d.uwin).Field("ufail", d.ufail);
        j.Field("zongFen", t.zongFen[s]).Field("xiaoJi", t.xiaoJi[s]).Field("zuiZhongFen", t.zuiZhongFen[s]);
        j.EndObject();
    }
    j.EndArray();
}

void DumpNet(JsonWriter& j, const Client& c) {
    const auto& p = c.pump;
    j.Key("net").BeginObject();
    j.Field("loginPending", p.loginPending).Field("loginSent", p.loginSent);
    j.Field("Disconnect_Flag", p.Disconnect_Flag).Field("inTable", p.inTable);
    j.Field("directRecv", p.directRecv).Field("sendPending", p.sendPending).Field("recvPending", p.recvPending);
    // Counts are cast to long long because Value has overloads only for strings, double, int, long
    // long and bool; an unsigned size would be ambiguous among them.
    j.Field("idleTicks", static_cast<long long>(p.idleTicks));
    j.Field("sendWaiting", static_cast<long long>(c.sendRing.Waiting()));
    j.Field("recvWaiting", static_cast<long long>(c.recvRing.Waiting()));
    j.Field("dispatchedCount", static_cast<long long>(c.dispatchedCount));
    j.Field("lastDispatched", c.lastDispatched);
    // The echo tag goes out as a two-element array of first and second.
    j.Key("echoTag").BeginArray().Value(c.echoTag.first).Value(c.echoTag.second).EndArray();
    j.Field("socketState", c.plat.socket.State());
    j.Field("g_bCanRecon", c.canRejoin).Field("rejoined", c.rejoined);
    j.Field("reconnectAttempts", c.reconnect.attempts).Field("reconnecting", c.reconnect.loaded);
    j.Field("threadIndex", static_cast<long long>(c.threadIndex)).Field("leftTable", c.leftTable);
    j.EndObject();
}

void DumpLaunch(JsonWriter& j, const Client& c) {
    // The credential is never part of the dump.
    const auto& l = c.launch;
    // Only these fields of the launch parameters are written.
    j.Key("launch").BeginObject();
    j.Field("userName", l.userName).Field("serverHost", l.serverHost).Field("serverPort", l.serverPort);
    j.Field("proxyType", l.proxyType).Field("lobbyTitle", l.lobbyTitle).Field("location", l.location);
    j.Field("spectatorMode", l.spectatorMode);
    j.EndObject();
}

void DumpScreen(JsonWriter& j, const Client& c) {
    // The screen the layout was made for; screen pixels per layout pixel are the pixel
    // ratio times the zoom.
    const auto area = c.plat.screen.AvailableArea();
    // Screen values are read from the platform at dump time.
    const auto size = c.plat.screen.PrimarySize();
    j.Key("screen").BeginObject();
    j.Field("width", size.width).Field("height", size.height);
    j.Field("availableLeft", area.left).Field("availableTop", area.top);
    j.Field("availableWidth", area.width).Field("availableHeight", area.height);
    j.Field("pixelRatio", c.plat.screen.PixelRatio()).Field("zoom", c.plat.screen.Zoom());
    j.Field("chosenZoom", c.plat.screen.ChosenZoom());
    j.EndObject();
}

void DumpTable(JsonWriter& j, const Client& c) {
    const auto& t = c.tableState;
    j.Key("table").BeginObject();
    j.Field("inHand", t.inHand).Field("tableCleared", t.tableCleared).Field("settling", t.settling);
    j.Field("juNum", t.juNum).Field("operTimer", t.operTimer).Field("canOperate", t.canOperate);
    // The results file path is computed by ResultsFilePath when the dump is written.
    j.Field("diJin", static_cast<long long>(t.diJin)).Field("resultsFile", game::ResultsFilePath(c));
    j.Field("myTurn", t.myTurn).Field("predictMode", t.predictMode).Field("clickCount", t.clickCount);
    j.Field("isWealthMutiple", static_cast<long long>(t.isWealthMutiple));
    j.Field("scaleX", c.tableWindow.scaleX).Field("scaleY", c.tableWindow.scaleY);
    j.Field("lastSoundId", c.lastSoundId);
    // The turn and the call results.
    const auto& cd = c.countdowns;
    j.Field("resultPause", cd.resultPause).Field("resultSeconds", cd.resultSeconds);
    j.Field("awardShowing", cd.awardShowing).Field("awardSeconds", cd.awardSeconds);
    j.Field("turnCountdownOn", cd.turnCountdownOn).Field("turnCallSent", c.turnCallSent);
    j.Key("chosenKinds").BeginArray();
    // Writes at most the first clickCount entries and never more than 9; for example, clickCount
    // 12 writes chosenKinds[0..8]. Zero or less writes an empty array.
    for (int i = 0; i < t.clickCount && i < 9; ++i) j.Value(t.chosenKinds[static_cast<std::size_t>(i)]);
    j.EndArray();
    j.Key("calledKinds").BeginArray();
    // calledKinds is written as the indices of its non-zero entries; for example, {0, 3, 0, 1}
    // gives [1, 3].
    for (std::size_t k = 0; k < t.calledKinds.size(); ++k)
        if (t.calledKinds[k] != 0) j.Value(static_cast<int>(k));
    j.EndArray();
    // Seats, the hand start and the start button.
    j.Field("playerCount", c.playerCount).Field("infoCount", t.infoCount);
    j.Field("g_bTimeLimit", c.shell.g_bTimeLimit).Field("firstStart", c.firstStart);
    j.Field("startButtonLocked", c.buttonLocked[windows::kStartButton]).Field("nextHandCountdownOn", cd.nextHandCountdownOn);
    j.Field("shuffleRequested", cd.shuffleRequested).Field("shuffleArmed", cd.shuffleArmed);
    j.Field("shuffleShowing", cd.shuffleShowing).Field("strWealthMutiple", t.strWealthMutiple);
    // The window's shell: its frame, the hidden game (F1) and the turn reload.
    j.Field("framed", c.shell.framed).Field("hideMode", c.shell.hideMode);
    j.Field("hotKeyHidden", c.shell.hotKeyHidden).Field("chromeNormal", c.shell.chromeNormal);
    j.Field("turnReload", cd.turnReload);
    j.Key("startCash").BeginArray();
    for (const auto& cash : t.startCash) j.Value(cash);
    j.EndArray();
    j.Key("recordPlayers").BeginArray();
    for (const auto& entry : t.recordPlayers) j.Value(entry);
    j.EndArray();
    DumpSeats(j, t);
    j.EndObject();
}

void DumpSound(JsonWriter& j, const Client& c) {
    j.Key("sound").BeginObject();
    j.Field("soundOn", c.soundOn).Field("musicOn", c.musicOn).Field("thirdSwitch", c.thirdSwitch);
    j.Key("pendingSwitch").BeginArray();
    // Writes one boolean per entry of pendingSwitch, in its order.
    for (const bool pending : c.soundSettings.pendingSwitch) j.Value(pending);
    j.EndArray();
    j.EndObject();
}

void DumpChat(JsonWriter& j, const Client& c) {
    // The chat: the cool-down, the private line prepared, the speech bubbles.
    j.Key("chat").BeginObject();
    j.Field("canSendChat", c.chat.canSendChat).Field("privatePrefix", c.privatePrefix);
    j.Field("privateTarget", c.privateTarget);
    j.Key("bubbles").BeginArray();
    for (const auto& b : c.speakBoxes) {
        j.BeginObject();
        // fading is whether the fade timer is active at this moment. perc is the bubble's fade
        // copy, which falls while it fades out.
        j.Field("seat", b.Seat()).Field("open", b.open).Field("fading", b.FadeTimer().IsActive());
        j.Field("fadeLevel", b.fadeLevel).Field("perc", b.fade.perc).Field("phrase", b.Phrase().Caption());
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
}

void DumpWeb(JsonWriter& j, const Client& c) {
    j.Key("web").BeginObject();
    j.Field("panelFailed1", c.panels.panelFailed1).Field("panelFailed2", c.panels.panelFailed2);
    j.Key("pagesLoaded").BeginArray();
    // pagesLoaded goes out as a plain array of its numbers.
    for (const int n : c.panels.pagesLoaded) j.Value(n);
    j.EndArray();
    j.EndObject();
}

}  // namespace

// part decides only whether the windows array is added; every other section is always written.
std::string StateDumpJson(const Client& c, DumpPart part) {
    JsonWriter j;
    j.BeginObject();
    j.Field("ended", c.ended).Field("exitCode", c.exitCode);
    DumpNet(j, c);
    DumpLaunch(j, c);
    DumpScreen(j, c);
    DumpTable(j, c);
    DumpSound(j, c);
    DumpChat(j, c);
    DumpWeb(j, c);
    if (part == DumpPart::Whole) {
        j.Key("windows").BeginArray();
        // The windows follow Client::Windows, with the table first and the three bubbles last.
        for (const platform::Window* w : c.Windows()) DumpWindow(j, *w);
        j.EndArray();
    }

    j.EndObject();
    return j.Str();
}

void WriteStateDump(const Client& c, const std::string& path) {
    // The temporary file sits beside the target with .tmp appended, e.g. dump.json.tmp.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // A file that cannot be opened ends the call with nothing renamed.
        if (!out) return;
        out << StateDumpJson(c) << '\n';
        // A failed write also returns before the rename, leaving the target as it was.
        if (!out) return;
    }
    // Only a complete write reaches here; the new file then takes the target's name.
    std::rename(tmp.c_str(), path.c_str());
}

}  // namespace zindle::client
