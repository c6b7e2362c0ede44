#include "session/startup.h"

#include "client/client.h"
#include "media/ini_file.h"
#include "media/sound_effects.h"
#include "messages/login_messages.h"
#include "net/launch_params.h"
#include "net/lobby_window.h"
#include "net/send_packet.h"
#include "net/socks5_proxy.h"
#include "protocol/builders.h"
#include "protocol/cp936.h"
#include "ui/shuffle_display.h"
#include "ui/table_layout.h"

namespace zindle::session {

namespace {

void ClearPumpFlags(client::Client& c) {
    c.pump = PumpState{};
    auto& cd = c.countdowns;
    cd.awardShowing = false;
    cd.resultPause = false;
    cd.turnCountdownOn = false;
    cd.nextHandCountdownOn = false;
}

void ShowLocation(client::Client& c) {
    auto& label = c.tableWindow.location;
    label.SetCaption(c.launch.location);
    double size = c.tableWindow.scaleX < 1 ? 10 : 12;
    if (protocol::Utf8ToCodePoints(c.launch.location).size() > 10) size -= 2;
    label.SetFontSize(size);
}

// The operator's web site comes from zindle.ini beside the program; the built-in
// default is the reference server's pages on this machine.
void ReadConfiguration(client::Client& c) {
    media::ProfileFile ini;
    ini.SetINIFileName(c.plat.program.Folder() + "/zindle.ini");
    std::string site = ini.GetIniKey("web", "site");
    while (!site.empty() && site.back() == '/') site.pop_back();
    if (messages::IsWebAddress(site)) c.webSite = site;
}

[[noreturn]] void Fail(client::Client& c) {
    net::RestoreLobby(c);
    client::EndProgram(c);
}

}  // namespace

void RunStartup(client::Client& c, std::string_view commandLine) {
    c.tableState.settling = false;
    c.countdowns.shuffleArmed = false;
    net::ResetRings(c);

    // Read the line once up front: a second instance and a failed start-up still owe the
    // lobby that launched them its window back.
    const net::LaunchResult launch = net::ParseLaunchLine(commandLine);
    c.launch.lobbyTitle = launch.params.lobbyTitle;

    if (!c.plat.instance.TryAcquire()) {
        c.plat.dialogs.MessageBox("警告", "Quillon斗地主已经运行！");
        Fail(c);
    }

    c.shell.hideMode = false;
    c.shell.hotKeyHidden = false;
    c.countdowns.turnReload = 1;
    c.shell.chromeNormal = true;
    ui::SizeWindow(c);
    ClearPumpFlags(c);
    media::StartSound(c);
    ReadConfiguration(c);
    ui::InitTableControls(c);

    c.canRejoin = false;
    ui::HideShuffleDisplay(c);
    c.countdowns.shuffleRequested = false;
    c.countdowns.shuffleStep = 0;

    if (launch.error == net::LaunchError::Empty) {
        c.plat.dialogs.MessageBox("警告", "本游戏需从游戏大厅中启动！");
        client::EndProgram(c);
    }
    c.launch = launch.params;
    if (launch.error != net::LaunchError::None) Fail(c);
    c.tableState.custom[0].name = c.launch.userName;
    ShowLocation(c);
    if (c.launch.spectatorMode) c.tableState.Detail[0].uid = c.launch.watchedId;

    auto& status = c.tableWindow.strip[1];
    status.Clear();
    status.AddLine("正在连接服务器...");

    c.pumpTimer->Stop();
    c.pump.directRecv = true;

    const auto login = protocol::BuildLogin(c.launch.userName, c.launch.credential);
    if (!login) Fail(c);
    c.loginPacket = *login;
    if (c.launch.spectatorMode) protocol::MarkWatcherLogin(c.loginPacket, static_cast<std::int32_t>(c.launch.watchedId));
    // The credential lives on only inside the login packet.
    c.launch.credential.assign(c.launch.credential.size(), '\0');
    c.launch.credential.clear();

    switch (c.launch.proxyType) {
        case 0:
            c.plat.socket.SetRemote(c.launch.serverHost, c.launch.serverPort);
            c.plat.socket.Connect();
            c.pumpTimer->Start();
            c.pump.loginPending = true;
            c.pump.loginTick = 0;
            break;
        case 5:
            // The proxy handshake owns the socket until the tunnel stands.
            c.pump.loginPending = false;
            net::ConnectToSock5Server(c);
            break;
        default:
            break;  // no connection is made
    }

    if (c.launch.lobbyStyle == 1) c.tableWindow.Win().SetCaption(c.launch.windowCaption);
    net::RestoreLobby(c);

    // Shown in the state it was designed in: minimised until the table fills.
    c.tableWindow.Win().SetVisible(true);
    ui::LayoutTable(c);
    c.tableState.custom[0].seatBit = 0;
    c.rejoined = false;
    c.NoteChange();
}

}  // namespace zindle::session
