#pragma once
// SOCKS5 proxies between the client binary and the game server of the end-to-end tests:
// Debian's microsocks and danted run as child processes on loopback ports the tests choose,
// and a proxy written here that answers by a script (in pieces, glued to game data, with a
// chosen bound address or a refusal).

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zindle::e2e {

// A loopback port below 32768 that nothing listens on at the moment of the call.
int UnusedLoopbackPort();

// Full path of `program` on PATH or in the system binary folders; empty when missing.
std::string FindProgram(const std::string& program);

// A proxy program run as a child process on 127.0.0.1:`port`. It is stopped with SIGTERM
// (danted's parent then takes its own children down), and killed only if that fails.
class ProxyProcess {
public:
    ~ProxyProcess();
    // Starts `program` with the arguments made for a port by `args` and waits until the
    // port takes connections; retries on another port when the program could not bind.
    bool Start(const std::string& program, const std::function<QStringList(int port)>& args);
    int port = 0;
    std::string Output();  // what the program wrote, for failure messages

private:
    bool StartOnce(const std::string& program, const QStringList& args);
    QProcess proc_;
    QByteArray out_;
};

// danted, configured in a private folder: internal 127.0.0.1, external 127.0.0.1,
// no client authentication, and for the SOCKS methods either none or user name.
class Danted {
public:
    explicit Danted(bool usernameAuth);
    bool Start(const std::string& program);
    int Port() const { return proc_.port; }
    std::string Output() { return proc_.Output(); }

private:
    bool usernameAuth_;
    QTemporaryDir dir_;
    ProxyProcess proc_;
};

// A throwaway system account, for proxies that check user names against the system's
// password database. Only root can make one; Made() says whether it exists.
class SystemAccount {
public:
    explicit SystemAccount(const std::string& password);
    ~SystemAccount();
    bool Made() const { return made_; }
    std::string name;
    std::string why;  // why it could not be made

private:
    bool made_ = false;
};

// A SOCKS5 proxy that follows a script and relays to the address the client asks for.
class ScriptedProxy {
public:
    enum class Bound { Ipv4, Ipv6, Name };
    struct Script {
        std::uint8_t method = 0;       // answer to the greeting: 0, 2, or 255 to refuse
        std::string user;              // credentials accepted with method 2
        std::string password;
        Bound bound = Bound::Ipv4;     // address type of the connect reply
        bool trickle = false;          // every reply one byte at a time
        bool glueFirstPacket = false;  // hold the connect reply until the server's first
                                       // 272 bytes and send both in one write
    };

    explicit ScriptedProxy(Script script);
    int port = 0;
    // Every message of the handshake as the client sent it: greeting, credentials, connect.
    std::vector<QByteArray> requests;
    bool TunnelUp() const { return stage_ == Stage::Tunnel; }

private:
    enum class Stage { Greeting, Credentials, Connect, Upstream, Tunnel, Done };
    void OnClientBytes();
    void OnUpstreamBytes();
    void ToClient(const QByteArray& bytes, bool trickle);
    void TrickleOne();
    QByteArray ConnectReply() const;

    Script script_;
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    QTcpSocket upstream_;
    QByteArray in_;
    QByteArray held_;  // upstream bytes waiting for the connect reply
    QByteArray trickleQueue_;
    QTimer trickleTimer_;
    Stage stage_ = Stage::Greeting;
};

}  // namespace zindle::e2e
