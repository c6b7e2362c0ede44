#pragma once
// The lobby's end of the lobby channel: a local socket named after the lobby title, where
// every connection may post 4-byte little-endian numbers and receives what the lobby sends.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

class QLocalSocket;

namespace zindle::lobby {

class LobbyChannelServer : public QObject {
    Q_OBJECT

public:
    explicit LobbyChannelServer(QObject* parent = nullptr);
    ~LobbyChannelServer() override;

    // Opens the channel for `titleUtf8` in the private runtime folder. A socket file left
    // by a lobby that died is replaced; one that a running lobby answers on is not.
    bool Listen(const std::string& titleUtf8, QString* error);
    QString Path() const { return path_; }

    // Sends the message to every connected client; returns how many it went to.
    int Send(std::uint32_t message);
    int Connections() const { return static_cast<int>(peers_.size()); }
    // Takes the connections that wait to be accepted now rather than on the next turn of
    // the event loop.
    void AcceptWaiting();

signals:
    void connected();
    void disconnected();
    void messageReceived(quint32 message);

private:
    void Accept();
    void Receive(QLocalSocket* peer);
    void Drop(QLocalSocket* peer);

    QLocalServer server_;
    QString path_;
    std::map<QLocalSocket*, QByteArray> peers_;  // each with the start of a message still arriving
};

}  // namespace zindle::lobby
