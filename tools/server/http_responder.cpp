/*
 * Accepts HTTP connections on the loopback address, collects each request head up to its blank
 * line, answers it once with a page from RespondTo, and then closes the connection. Each socket
 * gets three things: a shared request record captured by its readyRead handler, a timer that
 * aborts it after ten seconds, and deletion once it disconnects. The status callback given at
 * construction is passed to RespondTo on every request.
 */
#include "server/http_responder.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include "server/http_pages.h"

namespace zindle::server {

namespace {
// Longest request head accepted; a buffer that grows past this with no "\r\n\r\n" gets a 400
// instead of a page.
constexpr qsizetype kMaxHead = 8 * 1024;
constexpr int kRequestTimeoutMs = 10000;
}  // namespace

HttpResponder::HttpResponder(Logger& log, std::function<std::string()> statusText, QObject* parent)
    : QObject(parent), log_(log), statusText_(std::move(statusText)) {
    connect(&server_, &QTcpServer::newConnection, this, &HttpResponder::Accept);
}

bool HttpResponder::Listen(quint16 port, std::string* error) {
    // Bound to loopback only, so the pages can be reached from this machine alone.
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        if (error) *error = server_.errorString().toStdString();
        return false;
    }
    return true;
}

void HttpResponder::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its request is cut off.
        QPointer<QTcpSocket> guard(socket);
        // The QPointer becomes null once deleteLater has run, so the abort never touches a
        // destroyed socket; the timer is also parented to the socket.
        QTimer::singleShot(kRequestTimeoutMs, socket, [guard] {
            if (guard) guard->abort();
        });
        struct Request {
            QByteArray head;
            bool answered = false;
        };
        // Shared because the handler runs once per arrival of bytes and must keep the partial head
        // between runs.
        auto request = std::make_shared<Request>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // Once answered, later bytes are drained and ignored, so a connection carries one
            // request.
            if (request->answered) {
                socket->readAll();
                return;
            }
            QByteArray* buffer = &request->head;
            // Reading at most kMaxHead + 1 bytes is enough to prove that a head is too long.
            buffer->append(socket->read(kMaxHead + 1));
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // With no terminator yet and still within the limit, wait for more bytes.
            if (end < 0 && buffer->size() <= kMaxHead) return;
            HttpResponse response;
            std::string head;
            if (end < 0) {
                response = {400, "text/plain; charset=utf-8", "request too large\n"};
            } else {
                head = buffer->left(end).toStdString();
                response = RespondTo(head, statusText_);
            }
            // An oversized request leaves head empty, so it is never treated as HEAD and its 400
            // carries a body.
            const bool headOnly = head.rfind("HEAD ", 0) == 0;
            // Only the request line is logged, passed through Printable.
            log_.Debug("http " + Printable(head.substr(0, head.find("\r\n"))) + " -> " + std::to_string(response.status));
            const std::string bytes = Serialize(response, headOnly);
            socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
            socket->disconnectFromHost();
            request->answered = true;
            buffer->clear();
        });
    }
}

}  // namespace zindle::server
