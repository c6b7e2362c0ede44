#pragma once
// Serves the pages of http_pages.h on the loopback interface, one request a connection.

#include <QObject>
#include <QTcpServer>

#include <functional>
#include <string>

#include "server/logger.h"

namespace zindle::server {

class HttpResponder : public QObject {
public:
    HttpResponder(Logger& log, std::function<std::string()> statusText, QObject* parent = nullptr);
    bool Listen(quint16 port, std::string* error);
    quint16 Port() const { return server_.serverPort(); }

private:
    void Accept();

    Logger& log_;
    std::function<std::string()> statusText_;
    QTcpServer server_;
};

}  // namespace zindle::server
