// The real client with its web engine at the reference server's table: the welcome panel
// and the banner show the server's pages over their pictures; with nobody answering on the
// pages' port the banner's picture stays. Needs QtWebEngine: without it these tests fail
// with the reason, they never skip.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <filesystem>
#include <memory>
#include <string>

#include "dump_json.h"
#include "peers.h"

namespace zindle::e2e {
namespace {

// Long enough for the engine's first start on a busy machine.
constexpr int kPageTimeoutMs = 90000;

QJsonObject Web(const QJsonObject& dump) { return dump["web"].toObject(); }
int PagesLoaded(const QJsonObject& dump, int slot) {
    const QJsonArray pages = Web(dump)["pagesLoaded"].toArray();
    return pages.at(slot).toInt();
}

class WebPanelsEndToEnd : public ::testing::Test {
protected:
    // The reference server with two bots; `pagesPort` non-zero serves its pages there.
    void StartServer(int pagesPort) {
        port = FreePort();
        ASSERT_NE(port, 0);
        QStringList extra{"--bots", "2", "--seed", "7"};
        if (pagesPort != 0) extra << "--http-port" << QString::number(pagesPort);
        server = std::make_unique<ServerProcess>(port, runtime.Path(), extra);
        ASSERT_TRUE(WaitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return probe.waitForConnected(200);
        })) << server->Log();
    }

    // The client installed in a folder of its own, with its web engine module and a
    // zindle.ini that names `site` as the operator's web site.
    void StartClient(const std::string& site) {
        const std::string folder = runtime.Path() + "/game";
        const std::string binary = CopyClientInto(folder);
        const auto module = std::filesystem::path(ZINDLE_CLIENT_BINARY).parent_path() / "zindle-webpanels.so";
        ASSERT_TRUE(std::filesystem::exists(module)) << "the web engine module is not built: " << module;
        std::filesystem::copy_file(module, std::filesystem::path(folder) / module.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
        QFile ini(QString::fromStdString(folder + "/zindle.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[web]\r\nsite=") + QByteArray::fromStdString(site) + "\r\n");
        ini.close();
        ClientOptions options;
        options.binary = binary;
        client = std::make_unique<ClientProcess>(
            "alice$secret$127.0.0.1$" + std::to_string(port) + "$杭州$0$$0$$$1$Lobby T$My Table$$$", dumpPath, options);
    }

    QJsonObject Dump() const { return Parse(client->Dump()); }
    std::string Why() { return client->Stderr() + server->Log() + client->Dump(); }

    RuntimeDir runtime;
    FakeLobby lobby{"Lobby T"};
    int port = 0;
    std::string dumpPath = runtime.Path() + "/state.json";
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ClientProcess> client;
};

TEST_F(WebPanelsEndToEnd, TheServersPagesShowOverTheBirdAndTheBanner) {
    const int pagesPort = FreePort();
    ASSERT_NE(pagesPort, 0);
    ASSERT_NO_FATAL_FAILURE(StartServer(pagesPort));
    ASSERT_NO_FATAL_FAILURE(StartClient("http://127.0.0.1:" + std::to_string(pagesPort)));
    ASSERT_TRUE(WaitFor(
        [&] {
            const QJsonObject d = Dump();
            return (PagesLoaded(d, 0) > 0 && PagesLoaded(d, 1) > 0) || Web(d)["panelFailed1"].toBool() ||
                   Web(d)["panelFailed2"].toBool();
        },
        kPageTimeoutMs))
        << "the pages never loaded (is QtWebEngine installed?)\n" << Why();

    const QJsonObject d = Dump();
    EXPECT_FALSE(Web(d)["panelFailed1"].toBool()) << Why();
    EXPECT_FALSE(Web(d)["panelFailed2"].toBool()) << Why();
    for (const auto& [panel, picture] : {std::pair{"WebBrowser1", "Bird"}, std::pair{"WebBrowser2", "imgAd2"}}) {
        SCOPED_TRACE(panel);
        const QJsonObject web = ControlOf(d, panel);
        const QJsonObject under = ControlOf(d, picture);
        ASSERT_FALSE(web.isEmpty());
        EXPECT_TRUE(web["visible"].toBool());
        EXPECT_DOUBLE_EQ(web["x"].toDouble(), under["x"].toDouble());
        EXPECT_DOUBLE_EQ(web["y"].toDouble(), under["y"].toDouble());
        EXPECT_GT(web["stack"].toInt(), under["stack"].toInt()) << "in front of its picture";
    }
}

TEST_F(WebPanelsEndToEnd, WithThePagesPortClosedTheBannersPictureStays) {
    // The server names no page, and nobody answers on the site's port.
    ASSERT_NO_FATAL_FAILURE(StartServer(0));
    const int closed = FreePort();
    ASSERT_NE(closed, 0);
    ASSERT_NO_FATAL_FAILURE(StartClient("http://127.0.0.1:" + std::to_string(closed)));
    ASSERT_TRUE(WaitFor([&] { return Web(Dump())["panelFailed2"].toBool(); }, kPageTimeoutMs))
        << "the banner's failure never came\n" << Why();

    const QJsonObject d = Dump();
    EXPECT_FALSE(ControlOf(d, "WebBrowser2")["visible"].toBool());
    EXPECT_TRUE(ControlOf(d, "imgAd2")["visible"].toBool());
    EXPECT_EQ(PagesLoaded(d, 1), 0);
    EXPECT_FALSE(ControlOf(d, "WebBrowser1")["visible"].toBool()) << "no page named, none loaded";
}

}  // namespace
}  // namespace zindle::e2e
