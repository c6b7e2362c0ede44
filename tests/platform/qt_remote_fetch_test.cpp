// Downloads for remote animated pictures.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <optional>

#include "platform/qt/qt_remote_fetch.h"

namespace zindle::platform::qt {
namespace {

// Answers every request with `status` and `body`.
class TinyHttp {
public:
    // Port 0 lets the system pick a free loopback port, which Url reads back. Each read gets one
    // HTTP/1.0 reply whose Content-Length marks where the body ends, and then the socket
    // disconnects.
    TinyHttp(int status, QByteArray body) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, status, body] {
            QTcpSocket* s = server_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, status, body] {
                s->readAll();
                s->write("HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/a.gif"; }

private:
    QTcpServer server_;
};

// called is kept apart from bytes because a failed fetch still runs the callback, with an empty
// optional.
struct Outcome {
    bool called = false;
    std::optional<std::vector<std::uint8_t>> bytes;
};

TEST(QtRemoteFetch, DeliversTheBodyOrNothingOnceAndRefusesOtherAddresses) {
    QtRemoteFetch fetch;
    TinyHttp ok(200, "GIF89a-bytes");
    Outcome got;
    ASSERT_TRUE(fetch.Fetch(ok.Url(), [&](auto b) { got = {true, std::move(b)}; }));
    // The callback comes through the event loop, so the test waits inside it, for up to ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.called; }, 10000));
    ASSERT_TRUE(got.bytes);
    EXPECT_EQ(std::string(got.bytes->begin(), got.bytes->end()), "GIF89a-bytes");

    TinyHttp missing(404, "nope");
    Outcome failed;
    ASSERT_TRUE(fetch.Fetch(missing.Url(), [&](auto b) { failed = {true, std::move(b)}; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.called; }, 10000));
    EXPECT_FALSE(failed.bytes);

    bool called = false;
    // Refused addresses make Fetch return false. The 50 ms wait gives any queued callback a chance
    // to run, so called staying false shows that none was made.
    EXPECT_FALSE(fetch.Fetch("file:///etc/passwd", [&](auto) { called = true; }));
    EXPECT_FALSE(fetch.Fetch("not a url", [&](auto) { called = true; }));
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zindle::platform::qt
