// The web panels' cost to the client: the time from the process's start to the table's
// first painted frame, and the memory of the client with its children, for a table that
// never loads a page (the reference) and for one whose login reply opens both panels.
// Prints medians and the ratios page / no page. The engine starts only after the first
// frame, so the time ratio should stay within noise; the memory ratio is what the panels
// cost once their pages show.
//
// Each sample is a fresh process (this program run with --sample), as the client is: the
// table window with the client's own platform, renderer and start-up, a game server in
// the same process that accepts the login (or never answers it) and the reference
// server's panel pages on loopback.
//
// Usage: bench_web [rounds]   (default 5; QT_QPA_PLATFORM defaults to offscreen)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "client/client.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_web_views.h"
#include "platform/qt/qt_window_view.h"
#include "protocol/server_messages.h"
#include "server/http_responder.h"
#include "server/logger.h"
#include "server/panel_pages.h"
#include "session/startup.h"

namespace {

// After the panels' pages are there (or, without pages, after the first frame) the
// memory settles for this long before it is read.
constexpr int kSettleMs = 2000;
constexpr int kSampleTimeoutMs = 60000;

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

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

// This process and every process below it (the engine's helpers).
long long TreePssKb() {
    std::map<int, int> parent;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const int pid = std::atoi(e->d_name);
            if (pid > 0) parent[pid] = ParentOf(pid);
        }
        closedir(proc);
    }
    std::vector<int> tree{static_cast<int>(getpid())};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, ppid] : parent) {
            if (ppid == tree[i]) tree.push_back(pid);
        }
    }
    long long total = 0;
    for (const int pid : tree) total += PssKb(pid);
    return total;
}

// Notes the first paint of the table window once that frame is out, and whether the web
// engine had started by then.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const zindle::platform::qt::QtWebViews& web) : web_(web) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && atNs == 0) {
            atNs = -1;
            QTimer::singleShot(0, this, [this] {
                atNs = MonotonicNs();
                engineStarted = web_.EngineStarted();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    long long atNs = 0;
    bool engineStarted = false;

private:
    const zindle::platform::qt::QtWebViews& web_;
};

// One client run: prints "paint <ns> pss <kB> engineAtPaint <0|1> pages <n>".
int Sample(int argc, char** argv, bool withPage) {
    QApplication app(argc, argv);
    zindle::platform::qt::QtPlatform qt;
    zindle::platform::qt::QtWebViews web{QStringLiteral(ZINDLE_WEB_MODULE)};
    auto& base = qt.Get();
    zindle::platform::Platform bundle{base.clock,   base.timers, base.waits, base.socket, base.lobby,
                                      base.dialogs, base.instance, base.program, base.screen, base.shell,
                                      base.sound,   web,         base.resources};
    zindle::client::Client client(bundle);

    // The operator's pages.
    std::ostringstream logText;
    zindle::server::Logger log(zindle::server::LogLevel::Error, &logText);
    zindle::server::HttpResponder http(log, [] { return std::string(); });
    std::string error;
    if (!http.Listen(0, &error)) {
        std::fprintf(stderr, "bench_web: no page server: %s\n", error.c_str());
        return 1;
    }
    const std::string site = "http://127.0.0.1:" + std::to_string(http.Port());
    client.webSite = site;

    // The game server: it accepts the login with the welcome page, or never answers.
    QTcpServer game;
    game.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&game, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = game.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [&, s] {
            s->readAll();
            if (!withPage) return;
            const auto reply = zindle::protocol::BuildLoginReply(1, 20, site + zindle::server::kNoticePath);
            s->write(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()));
        });
    });

    std::vector<std::unique_ptr<zindle::platform::qt::QtWindowView>> views;
    for (zindle::platform::Window* w : client.Windows()) {
        views.push_back(std::make_unique<zindle::platform::qt::QtWindowView>(*w, base.resources));
        views.back()->SetLivePictures(&client.livePictures);
    }
    FirstPaint paint(web);
    views.front()->installEventFilter(&paint);
    views.front()->SetWebViews(&web);

    const std::string line = "bench$secret$127.0.0.1$" + std::to_string(game.serverPort()) +
                             "$杭州$0$$0$$$1$Bench Lobby$Bench$$$";
    QTimer::singleShot(0, views.front().get(), [&] {
        zindle::client::RunEvent(client, [&] { zindle::session::RunStartup(client, line); });
    });
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer settled;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (paint.atNs <= 0) return;
        const auto& loaded = client.panels.pagesLoaded;
        const bool ready = !withPage || (loaded[0] > 0 && loaded[1] > 0) || client.panels.panelFailed1 ||
                           client.panels.panelFailed2;
        if (!ready && clock.elapsed() < kSampleTimeoutMs) return;
        if (!settled.isValid()) settled.start();
        if (settled.elapsed() >= kSettleMs) app.quit();
    });
    poll.start();
    QApplication::exec();

    const int pages = client.panels.pagesLoaded[0] + client.panels.pagesLoaded[1];
    std::printf("paint %lld pss %lld engineAtPaint %d pages %d\n", paint.atNs, TreePssKb(),
                paint.engineStarted ? 1 : 0, pages);
    return 0;
}

struct Result {
    double paintMs = 0;
    double pssMb = 0;
    bool engineAtPaint = false;
    int pages = 0;
};

bool RunSample(const QString& self, bool withPage, Result& out) {
    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A runtime folder of its own: the client's single-instance lock lives there.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long start = MonotonicNs();
    proc.start(self, {QStringLiteral("--sample"), withPage ? QStringLiteral("page") : QStringLiteral("none")});
    if (!proc.waitForFinished(kSampleTimeoutMs + 30000) || proc.exitCode() != 0) return false;
    long long paintNs = 0;
    long long pss = 0;
    int engine = 0;
    if (std::sscanf(proc.readAllStandardOutput().constData(), "paint %lld pss %lld engineAtPaint %d pages %d",
                    &paintNs, &pss, &engine, &out.pages) != 4) {
        return false;
    }
    out.paintMs = static_cast<double>(paintNs - start) / 1e6;
    out.pssMb = static_cast<double>(pss) / 1024.0;
    out.engineAtPaint = engine != 0;
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--sample") return Sample(argc, argv, std::string(argv[2]) == "page");
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<double> paint[2];
    std::vector<double> pss[2];
    bool engineBeforePaint = false;
    int missingPages = 0;
    // Alternating, so a machine that gets busier or calmer weighs on both alike.
    for (int r = 0; r < rounds; ++r) {
        for (const bool withPage : {false, true}) {
            Result result;
            if (!RunSample(self, withPage, result)) {
                std::fprintf(stderr, "bench_web: a sample failed (%s)\n", withPage ? "page" : "no page");
                return 1;
            }
            paint[withPage].push_back(result.paintMs);
            pss[withPage].push_back(result.pssMb);
            engineBeforePaint = engineBeforePaint || result.engineAtPaint;
            if (withPage && result.pages < 2) ++missingPages;
        }
    }
    const double paintNone = Median(paint[0]);
    const double paintPage = Median(paint[1]);
    const double pssNone = Median(pss[0]);
    const double pssPage = Median(pss[1]);
    std::printf("web panels, %d rounds each, medians\n", rounds);
    std::printf("  first painted table: no page %.1f ms, page navigated %.1f ms, ratio %.3f\n", paintNone, paintPage,
                paintPage / paintNone);
    std::printf("  memory (PSS of the client and its children): no page %.1f MB, both panels shown %.1f MB, "
                "ratio %.2f (+%.1f MB)\n",
                pssNone, pssPage, pssPage / pssNone, pssPage - pssNone);
    std::printf("  engine started before the first frame: %s\n", engineBeforePaint ? "yes (a fault)" : "never");
    if (missingPages > 0) std::printf("  warning: %d runs did not show both panels\n", missingPages);
    return 0;
}
