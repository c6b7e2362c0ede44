// The web panels' cost to the client, measured on the real client binary: the time from
// the process's start to the table's first painted frame, and the memory of the client
// with its child processes once it has settled at the table.
//
// Both runs are the same installed client (a copy with its zindle.ini naming a page
// server of this benchmark) whose login reply names the welcome page, so both navigate
// both panels after the login. The reference has no engine module beside it: its pages
// fail at once and nothing of the engine is loaded, as in a build without ZINDLE_WEB. The
// other has the module: its engine starts after the first frame and both panels show the
// reference server's pages. The time ratio should stay within noise (the engine waits for
// the first frame); the memory ratio and difference are what the panels cost.
//
// Each sample is a fresh client process; the two kinds alternate so that a machine that
// gets busier or calmer weighs on both alike. The client runs offscreen.
//
// Usage: bench_web [rounds]   (default 5)

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "../client/proc_stats.h"
#include "../client/seated_client.h"
#include "../../tests/e2e/peers.h"
#include "protocol/server_messages.h"
#include "server/http_responder.h"
#include "server/logger.h"
#include "server/panel_pages.h"

namespace {

using zindle::bench::MonotonicNs;

constexpr const char* kLobbyTitle = "zindle web bench lobby";
// After the panels' pages are there (or have failed) the memory settles this long.
constexpr int kSettleMs = 2000;
constexpr int kPagesTimeoutMs = 60000;

// Proportional set size of one process in kB, 0 when it is gone.
long long PssKb(int pid) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').front().toLongLong();
    }
    return 0;
}

int ParentOf(int pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    const auto close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toInt() : -1;
}

// `root` and every process below it (the engine's helpers); PSS, so shared pages count once.
long long TreePssKb(int root, int* processes) {
    std::map<int, int> parent;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const int pid = std::atoi(e->d_name);
            if (pid > 0) parent[pid] = ParentOf(pid);
        }
        closedir(proc);
    }
    std::vector<int> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, ppid] : parent) {
            if (ppid == tree[i]) tree.push_back(pid);
        }
    }
    long long total = 0;
    for (const int pid : tree) total += PssKb(pid);
    *processes = static_cast<int>(tree.size());
    return total;
}

// The game server: accepts the one login with the welcome page's address.
class GameServer {
public:
    explicit GameServer(std::string pageUrl) : pageUrl_(std::move(pageUrl)) {
        port = zindle::e2e::FreePort();
        server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                received_ += s->readAll();
                if (answered_ || received_.size() < static_cast<qsizetype>(zindle::protocol::kPacketSize)) return;
                answered_ = true;
                const auto reply = zindle::protocol::BuildLoginReply(1, 20, pageUrl_);
                s->write(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()));
            });
        });
    }
    int port = 0;

private:
    std::string pageUrl_;
    QTcpServer server_;
    QByteArray received_;
    bool answered_ = false;
};

struct Result {
    double paintMs = 0;
    double pssMb = 0;
    int processes = 0;
    int pagesShown = 0;
};

QJsonObject WebState(const zindle::e2e::ClientProcess& client) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(client.Dump())).object()["web"].toObject();
}

bool RunSample(bool withEngine, const std::string& site, Result& out) {
    zindle::e2e::RuntimeDir runtime;  // the client's single-instance lock and lobby channel
    zindle::e2e::FakeLobby lobby(kLobbyTitle);
    GameServer game(site + zindle::server::kNoticePath);

    const std::string folder = runtime.Path() + "/game";
    const std::string binary = zindle::e2e::CopyClientInto(folder);
    if (withEngine) {
        const auto module = std::filesystem::path(ZINDLE_CLIENT_BINARY).parent_path() / "zindle-webpanels.so";
        std::error_code error;
        std::filesystem::copy_file(module, std::filesystem::path(folder) / module.filename(), error);
        if (error) {
            std::fprintf(stderr, "bench_web: no engine module: %s\n", error.message().c_str());
            return false;
        }
    }
    QFile ini(QString::fromStdString(folder + "/zindle.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QByteArray("[web]\r\nsite=") + QByteArray::fromStdString(site) + "\r\n");
    ini.close();

    const QString mark = QString::fromStdString(runtime.Path() + "/paint.mark");
    ::setenv("ZINDLE_PAINT_MARK", mark.toLocal8Bit().constData(), 1);
    const std::string line = "player1$secret$127.0.0.1$" + std::to_string(game.port) + "$杭州$0$$0$$$1$" +
                             kLobbyTitle + "$zindle$$$";
    zindle::e2e::ClientOptions options;
    options.binary = binary;
    options.runtimeDir = runtime.Path();
    const std::uint64_t start = MonotonicNs();
    zindle::e2e::ClientProcess client(line, runtime.Path() + "/state.json", options);
    const std::uint64_t painted = zindle::bench::WaitPaintMark(mark);
    ::unsetenv("ZINDLE_PAINT_MARK");
    if (painted == 0) {
        std::fprintf(stderr, "bench_web: the client painted nothing\n%s\n", client.Stderr().c_str());
        return false;
    }
    // Both panels shown, or (without the engine) the banner's page failed.
    const bool ended = zindle::e2e::WaitFor(
        [&] {
            const QJsonObject web = WebState(client);
            const QJsonArray loaded = web["pagesLoaded"].toArray();
            return web["panelFailed2"].toBool() || (loaded.at(0).toInt() > 0 && loaded.at(1).toInt() > 0);
        },
        kPagesTimeoutMs);
    if (!ended) {
        std::fprintf(stderr, "bench_web: the panels' pages never ended\n%s\n", client.Stderr().c_str());
        return false;
    }
    zindle::e2e::WaitFor([] { return false; }, kSettleMs);
    const long long pss = TreePssKb(static_cast<int>(client.Proc().processId()), &out.processes);
    const QJsonArray loaded = WebState(client)["pagesLoaded"].toArray();
    out.pagesShown = (loaded.at(0).toInt() > 0 ? 1 : 0) + (loaded.at(1).toInt() > 0 ? 1 : 0);
    out.paintMs = static_cast<double>(painted - start) / 1e6;
    out.pssMb = static_cast<double>(pss) / 1024.0;
    return pss > 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;

    // The operator's pages, served from this process.
    std::ostringstream logText;
    zindle::server::Logger log(zindle::server::LogLevel::Error, &logText);
    zindle::server::HttpResponder http(log, [] { return std::string(); });
    std::string error;
    if (!http.Listen(0, &error)) {
        std::fprintf(stderr, "bench_web: no page server: %s\n", error.c_str());
        return 1;
    }
    const std::string site = "http://127.0.0.1:" + std::to_string(http.Port());

    std::vector<double> paint[2];
    std::vector<double> pss[2];
    int processes[2] = {0, 0};
    int missingPages = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const bool withEngine : {false, true}) {
            Result result;
            if (!RunSample(withEngine, site, result)) {
                std::fprintf(stderr, "bench_web: a sample failed (%s)\n", withEngine ? "engine" : "no engine");
                return 1;
            }
            paint[withEngine].push_back(result.paintMs);
            pss[withEngine].push_back(result.pssMb);
            processes[withEngine] = std::max(processes[withEngine], result.processes);
            if (withEngine && result.pagesShown < 2) ++missingPages;
        }
    }
    const double paintNone = Median(paint[0]);
    const double paintPage = Median(paint[1]);
    const double pssNone = Median(pss[0]);
    const double pssPage = Median(pss[1]);
    std::printf("web panels, real client offscreen, %d rounds each, medians\n", rounds);
    std::printf("  first painted table: no page shown %.1f ms, pages navigated %.1f ms, ratio %.3f\n", paintNone,
                paintPage, paintPage / paintNone);
    std::printf("  memory, PSS of the client and its children: no page shown %.1f MB (%d process), both panels shown "
                "%.1f MB (%d processes), ratio %.2f, +%.1f MB\n",
                pssNone, processes[0], pssPage, processes[1], pssPage / pssNone, pssPage - pssNone);
    if (missingPages > 0) std::printf("  warning: %d runs with the engine did not show both panels\n", missingPages);
    return missingPages > 0 ? 1 : 0;
}
