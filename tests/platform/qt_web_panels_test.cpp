// The table's web panels with the real engine: the table window rendered offscreen, its
// web views loading pages from an HTTP server in this test. These tests need QtWebEngine;
// when it cannot start they fail with the reason, they never skip.
#include "platform/qt/qt_web_views.h"
#include "platform/qt/qt_window_view.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "client/client.h"
#include "session/startup.h"
#include "support/fake_platform.h"
#include "web/web_panels.h"

namespace zindle::platform::qt {
namespace {

// Long enough for the engine's first start on a busy machine.
constexpr int kLoadTimeoutMs = 60000;

// A page of one colour that fills its panel with a link that wants a new window; a right
// click on it asks the server for /right-click, so a test knows the click reached it.
QByteArray PanelPage() {
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#2040e0}"
           "a{display:block;width:100%;height:100%}</style></head>"
           "<body oncontextmenu=\"new Image().src='/right-click'\">"
           "<a id=out target=_blank href=\"http://127.0.0.1:9/elsewhere\">offer</a></body></html>";
}

// Hostile pages: each reports what its script saw by asking the server for /report?...
// (a request the test can wait for), so a script that a dialog held up reports nothing.
//
// Every dialog a script can open, one after another, and a confirm asked again and again.
QByteArray DialogsPage() {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:#2040e0\"><script>"
           "alert('alert');"
           "var c = confirm('confirm'); var p = prompt('prompt', 'given');"
           "var n = 0; while (n < 200 && !confirm('again')) ++n;"
           "new Image().src = '/report?confirm=' + c + '&prompt=' + p + '&loop=' + n;"
           "</script></body></html>";
}

// A page that asks before it is left, once the player has clicked it (without a click the
// engine never asks).
QByteArray LeavingPage() {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:#2040e0\"><script>"
           "document.addEventListener('click', function () { new Image().src = '/report?clicked'; });"
           "window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };"
           "</script></body></html>";
}

// A page that wants windows: 25 at once when it loads, one every 100 ms after that, and
// five for every click (on a link that wants a window of its own too).
QByteArray PopupsPage() {
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#2040e0}"
           "a{display:block;width:100%;height:100%}</style></head><body>"
           "<a target=_blank href=\"http://127.0.0.1:9/link\" "
           "onclick=\"for (var i = 0; i < 5; ++i) window.open('http://127.0.0.1:9/click' + i)\">offer</a><script>"
           "for (var i = 0; i < 25; ++i) window.open('http://127.0.0.1:9/burst' + i);"
           "setInterval(function () { window.open('http://127.0.0.1:9/tick'); }, 100);"
           "new Image().src = '/report?burst';"
           "</script></body></html>";
}

// A page whose script keeps far more than a panel's script heap holds (about 160 MB), and
// says so if it gets to the end.
QByteArray HogPage() {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:#2040e0\"><script>"
           "var keep = []; for (var i = 0; i < 160; ++i) keep.push(new Array(131072).fill(i));"
           "new Image().src = '/report?kept' + keep.length;"
           "</script></body></html>";
}

// A page that is all one picker input (a file chooser, a colour chooser): a click anywhere
// on it asks the engine for the picker's dialog.
QByteArray PickerPage(const char* type) {
    return QByteArray("<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#2040e0}"
                      "input{display:block;width:100%;height:100%;margin:0}</style></head><body>"
                      "<input id=pick type=") +
           type + "><script>document.addEventListener('mousedown', function () { new Image().src = '/report?pressed'; });"
                  "</script></body></html>";
}

// Serves the panel's page at every path, except that paths under /missing are answered
// 404 with a page of their own and the hostile pages have paths of their own; one request
// a connection.
class PageServer {
public:
    PageServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QByteArray path = head.split(' ').value(1);
                    paths_.push_back(path.toStdString());
                    const bool found = !path.startsWith("/missing");
                    QByteArray body = PanelPage();
                    if (!found) body = "<html><body>not here</body></html>";
                    if (path == "/dialogs") body = DialogsPage();
                    if (path == "/leaving") body = LeavingPage();
                    if (path == "/popups") body = PopupsPage();
                    if (path == "/file") body = PickerPage("file");
                    if (path == "/colour") body = PickerPage("color");
                    if (path == "/hog") body = HogPage();
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                  QByteArray("Content-Type: text/html\r\nConnection: close\r\nContent-Length: ") +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    // The same page on another site (for the engine: another host name).
    std::string OtherSiteUrl(const char* path) const {
        return "http://localhost:" + std::to_string(server_.serverPort()) + path;
    }
    bool Asked(const std::string& path) const { return std::find(paths_.begin(), paths_.end(), path) != paths_.end(); }
    std::size_t Count(const std::string& path) const {
        return static_cast<std::size_t>(std::count(paths_.begin(), paths_.end(), path));
    }
    // The first path asked for that starts with `prefix`; empty when none.
    std::string AskedFor(const std::string& prefix) const {
        for (const std::string& p : paths_) {
            if (p.rfind(prefix, 0) == 0) return p;
        }
        return {};
    }

private:
    QTcpServer server_;
    std::vector<std::string> paths_;
};

// A loopback address nobody answers on.
std::string RefusedUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

// The page shown by a panel's widget, as the engine's own object: its lifecycle state
// and its renderer process, read through Qt's properties.
QObject* PageOf(QWidget* panel) {
    if (panel == nullptr) return nullptr;
    for (QObject* child : panel->findChildren<QObject*>()) {
        if (QByteArray(child->metaObject()->className()).contains("Page") && child->property("lifecycleState").isValid()) {
            return child;
        }
    }
    return nullptr;
}

// QWebEnginePage::LifecycleState
enum class Lifecycle { Active = 0, Frozen = 1, Discarded = 2 };

Lifecycle LifecycleOf(QObject* page) { return static_cast<Lifecycle>(page->property("lifecycleState").toInt()); }
qint64 RendererOf(QObject* page) { return page->property("renderProcessPid").toLongLong(); }

// Whether the process has ended (or only waits to be reaped).
bool ProcessGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const auto close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
    return state == 'Z' || state == 'X';
}

bool EngineMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// A client on the test doubles, except for its web views; its table drawn by the real
// renderer and laid out by the real start-up.
class WebPanelsQt : public ::testing::Test {
protected:
    WebPanelsQt() {
        fake.lobby.title = "Lobby T";
        client::RunEvent(c, [&] { session::RunStartup(c, "alice$secret$127.0.0.1$4000$杭州$0$$0$$$1$Lobby T$My Table$$$"); });
        // A modal dialog would hold the test in its own event loop: each one is counted
        // and closed (refused) as soon as it shows.
        QObject::connect(&modalWatch, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modalsShown;
                modal->close();
            }
        });
        modalWatch.start(20);
    }

    // The table window on screen, painted once.
    void ShowTable() {
        view.SetWebViews(&web);
        view.show();
        view.Sync();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
    }

    // Waits for the view's load to end either way; a load that never ends is the engine's.
    void WaitForLoad(int n, int loadedBefore = 0) {
        const auto& p = c.panels;
        const bool ended = QTest::qWaitFor(
            [&] {
                return p.pagesLoaded[static_cast<std::size_t>(n - 1)] > loadedBefore || (n == 1 && p.panelFailed1) ||
                       (n == 2 && p.panelFailed2);
            },
            kLoadTimeoutMs);
        ASSERT_TRUE(web.EngineStarted()) << "QtWebEngine did not start (module " << ZINDLE_WEB_MODULE
                                         << "); its reason is on standard error";
        ASSERT_TRUE(ended) << "QtWebEngine started but the page load did not end";
        // The renderer follows the model on its next pass.
        view.Sync();
    }

    // Clicks the middle of a panel until the page has taken a click (`taken`); until the
    // page has drawn its first frame the engine may not know where its content is.
    bool ClickUntil(const char* panelName, const std::function<bool()>& taken) {
        QWidget* panel = Widget(panelName);
        if (panel == nullptr) return false;
        QWidget* input = panel->focusProxy() != nullptr ? panel->focusProxy() : panel;
        for (int i = 0; i < 20; ++i) {
            QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
            if (QTest::qWaitFor(taken, 1000)) return true;
        }
        return false;
    }

    Control& Ctl(const char* name) { return c.tableWindow.Win().At(name); }
    QWidget* Widget(const char* name) { return view.WidgetFor(Ctl(name)); }
    static QRect Rect(const Geometry& g) {
        return QRect(static_cast<int>(std::lround(g.left)), static_cast<int>(std::lround(g.top)),
                     static_cast<int>(std::lround(g.width)), static_cast<int>(std::lround(g.height)));
    }

    testing::FakePlatform fake;
    QtWebViews web{QStringLiteral(ZINDLE_WEB_MODULE)};
    Platform bundle{fake.clock,    fake.scheduler, fake.waits, fake.socket, fake.lobby, fake.dialogs, fake.instance,
                    fake.program, fake.screen,    fake.shell, fake.sound,  web,        fake.resources};
    client::Client c{bundle};
    QtWindowView view{c.tableWindow.Win(), fake.resources};
    PageServer server;
    QTimer modalWatch;
    int modalsShown = 0;
};

TEST_F(WebPanelsQt, ALoadedPageMovesOntoItsPictureAndShowsInFront) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/page"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    ASSERT_FALSE(c.panels.panelFailed1);
    QWidget* panel = Widget("WebBrowser1");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().topLeft(), Rect(Ctl("Bird").AbsoluteGeometry()).topLeft());
    EXPECT_EQ(panel->size(), QSize(82, 80));
    EXPECT_EQ(panel->contextMenuPolicy(), Qt::NoContextMenu) << "right clicks on the pages open no menu";

    // The painted table lies beneath every child widget, so the page is in front of Bird.
    EXPECT_EQ(panel->parentWidget(), &view);
}

TEST_F(WebPanelsQt, ThePanelStaysHiddenWhileItsPageLoads) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/page"));
    // The model shows the panel (out of sight) at once; the real view waits for the page.
    QWidget* panel = Widget("WebBrowser1");
    EXPECT_TRUE(panel == nullptr || !panel->isVisible());
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    EXPECT_TRUE(Widget("WebBrowser1")->isVisible());
}

struct ErrorCase {
    const char* what;
    bool refused;  // else the server answers 404 with a page
};

void PrintTo(const ErrorCase& e, std::ostream* os) { *os << e.what; }

class PageErrors : public WebPanelsQt, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PageErrors, AreNavigationErrorsAndTheBannerStaysHiddenForGood) {
    ShowTable();
    c.webSite = GetParam().refused ? RefusedUrl() : server.Url("/missing");
    web::OpenBanner(c);
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(2));
    EXPECT_TRUE(c.panels.panelFailed2) << GetParam().what;
    EXPECT_EQ(c.panels.pagesLoaded[1], 0);
    EXPECT_TRUE(Ctl("imgAd2").Visible());
    QWidget* banner = Widget("WebBrowser2");
    EXPECT_TRUE(banner == nullptr || !banner->isVisible());

    // A later page that loads is not shown.
    c.webSite = server.Url("");
    web::OpenBanner(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.panels.pagesLoaded[1] > 0; }, kLoadTimeoutMs));
    view.Sync();
    ASSERT_NE(Widget("WebBrowser2"), nullptr);
    EXPECT_FALSE(Widget("WebBrowser2")->isVisible());
    EXPECT_FALSE(Ctl("WebBrowser2").Visible());
}

INSTANTIATE_TEST_SUITE_P(Cases, PageErrors,
                         ::testing::Values(ErrorCase{"404 with a page", false}, ErrorCase{"connection refused", true}),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) {
                             return std::string(p.param.refused ? "ConnectionRefused" : "NotFoundWithAPage");
                         });

TEST_F(WebPanelsQt, TheEngineWaitsForTheTablesFirstFrameAndForAPage) {
    const bool mappedBefore = EngineMapped();
    web::OpenWelcomePanel(c, server.Url("/page"));
    QTest::qWait(200);
    EXPECT_FALSE(web.EngineStarted()) << "a page asked for before the table painted waits for it";
    if (!mappedBefore) {
        EXPECT_FALSE(EngineMapped());
    }
    ShowTable();
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    EXPECT_TRUE(Widget("WebBrowser1")->isVisible());
}

TEST_F(WebPanelsQt, ATableThatNeverNavigatesNeverStartsTheEngine) {
    const bool mappedBefore = EngineMapped();
    ShowTable();
    QTest::qWait(300);
    EXPECT_FALSE(web.EngineStarted());
    if (!mappedBefore) {
        EXPECT_FALSE(EngineMapped()) << "the engine's library was loaded without a page";
    }
}

TEST_F(WebPanelsQt, ALinkForANewWindowGoesToTheUsersBrowser) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/page"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    QWidget* panel = Widget("WebBrowser1");
    ASSERT_NE(panel, nullptr);
    QWidget* input = panel->focusProxy() != nullptr ? panel->focusProxy() : panel;
    // A real click, on the link that fills the page; until the page has drawn its first
    // frame the engine may not know where the link is, so the click is given again.
    for (int i = 0; i < 20 && fake.shell.opened.empty(); ++i) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
        if (QTest::qWaitFor([&] { return !fake.shell.opened.empty(); }, 1000)) break;
    }
    ASSERT_FALSE(fake.shell.opened.empty()) << "the link's new window never came";
    EXPECT_EQ(fake.shell.opened.front(), "http://127.0.0.1:9/elsewhere");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_TRUE(w == &view || !w->isVisible()) << "no window of its own: " << w->metaObject()->className();
    }
}

TEST_F(WebPanelsQt, ARightClickOnAPanelOpensNoMenu) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/page"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    QWidget* panel = Widget("WebBrowser1");
    ASSERT_NE(panel, nullptr);
    QWidget* input = panel->focusProxy() != nullptr ? panel->focusProxy() : panel;
    // Clicked again until the page has seen a click: only then is a missing menu a sign.
    for (int i = 0; i < 20 && !server.Asked("/right-click"); ++i) {
        QTest::mouseClick(input, Qt::RightButton, {}, QPoint(20, 20));
        if (QTest::qWaitFor([&] { return server.Asked("/right-click"); }, 1000)) break;
    }
    ASSERT_TRUE(server.Asked("/right-click")) << "the right click never reached the page";
    QTest::qWait(500);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QMenu*>(w) != nullptr && w->isVisible()) << "a context menu opened";
    }
}

TEST_F(WebPanelsQt, ScriptDialogsAreRefusedAtOnceAndNoneShows) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/dialogs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.AskedFor("/report?").empty(); }, kLoadTimeoutMs))
        << "the page's script never got past its dialogs";
    EXPECT_EQ(server.AskedFor("/report?"), "/report?confirm=false&prompt=null&loop=200")
        << "confirm and prompt answer as refused";
    EXPECT_EQ(modalsShown, 0) << "a script dialog held the table";
}

// A file or colour picker would be a dialog over the table as modal as a script's: a click
// on one opens nothing.
TEST_F(WebPanelsQt, APickerOnAPageOpensNoDialog) {
    ShowTable();
    for (const char* path : {"/file", "/colour"}) {
        SCOPED_TRACE(path);
        web::OpenWelcomePanel(c, server.Url(path));
        ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
        const std::size_t asked = server.Count("/report?pressed");
        ASSERT_TRUE(ClickUntil("WebBrowser1", [&] { return server.Count("/report?pressed") > asked; }))
            << "the click never reached the page";
        QTest::qWait(1500);
        EXPECT_EQ(modalsShown, 0) << "a picker's dialog held the table";
        bool dialogShown = false;
        for (QWidget* w : QApplication::topLevelWidgets()) dialogShown |= w->isVisible() && qobject_cast<QDialog*>(w) != nullptr;
        EXPECT_FALSE(dialogShown) << "a picker's dialog shows";
    }
}

TEST_F(WebPanelsQt, LeavingAPageNeverAsks) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/leaving"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    // Only a page the player has clicked may ask before it is left.
    ASSERT_TRUE(ClickUntil("WebBrowser1", [&] { return server.Asked("/report?clicked"); }))
        << "the click never reached the page";
    web::OpenWelcomePanel(c, server.Url("/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.panels.pagesLoaded[0] >= 2; }, kLoadTimeoutMs))
        << "the next page never loaded";
    EXPECT_EQ(modalsShown, 0) << "leaving the page asked the player";
}

TEST_F(WebPanelsQt, OnlyAClickedWindowGoesToTheBrowserAndAtMostOneEveryFewSeconds) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/popups"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Asked("/report?burst"); }, kLoadTimeoutMs));
    // Ten more windows asked for by the page's timer meanwhile.
    QTest::qWait(1000);
    EXPECT_TRUE(fake.shell.opened.empty()) << fake.shell.opened.size() << " windows without a click, the first "
                                           << fake.shell.opened.front();

    ASSERT_TRUE(ClickUntil("WebBrowser1", [&] { return !fake.shell.opened.empty(); })) << "a click opened nothing";
    QTest::qWait(500);
    EXPECT_EQ(fake.shell.opened.size(), 1u) << "one click, six windows asked for: one goes";
    // More clicks at once: still that one.
    QWidget* panel = Widget("WebBrowser1");
    QWidget* input = panel->focusProxy() != nullptr ? panel->focusProxy() : panel;
    for (int i = 0; i < 3; ++i) QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::qWait(500);
    EXPECT_EQ(fake.shell.opened.size(), 1u);
    // Some seconds later a click opens one again.
    QTest::qWait(static_cast<int>(QtWebViews::kNewWindowIntervalMs));
    ASSERT_TRUE(ClickUntil("WebBrowser1", [&] { return fake.shell.opened.size() >= 2; }));
    QTest::qWait(500);
    EXPECT_EQ(fake.shell.opened.size(), 2u);
}

TEST_F(WebPanelsQt, EveryPanelsPageLivesInOneRenderer) {
    ShowTable();
    // The two pages on two sites.
    web::OpenWelcomePanel(c, server.OtherSiteUrl("/page"));
    c.webSite = server.Url("");
    web::OpenBanner(c);
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(2));
    QObject* welcome = PageOf(Widget("WebBrowser1"));
    QObject* banner = PageOf(Widget("WebBrowser2"));
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(banner, nullptr);
    EXPECT_GT(RendererOf(welcome), 0);
    EXPECT_EQ(RendererOf(welcome), RendererOf(banner));
}

TEST_F(WebPanelsQt, AHiddenPanelAndAFailedPageGiveTheirRendererBackUntilShownAgain) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/page"));
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(1));
    QObject* welcome = PageOf(Widget("WebBrowser1"));
    ASSERT_NE(welcome, nullptr);
    const qint64 renderer = RendererOf(welcome);
    ASSERT_GT(renderer, 0);
    EXPECT_EQ(LifecycleOf(welcome), Lifecycle::Active);

    // A failed page goes at once; the shown one keeps the renderer meanwhile.
    c.webSite = server.Url("/missing");
    web::OpenBanner(c);
    ASSERT_NO_FATAL_FAILURE(WaitForLoad(2));
    QObject* banner = PageOf(Widget("WebBrowser2"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LifecycleOf(banner) == Lifecycle::Discarded; }, 5000));
    EXPECT_EQ(LifecycleOf(welcome), Lifecycle::Active);
    EXPECT_FALSE(ProcessGone(renderer));

    // Hidden, the welcome page stops at once and lets its renderer go a little later.
    Ctl("WebBrowser1").SetVisible(false);
    view.Sync();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LifecycleOf(welcome) != Lifecycle::Active; }, 2000)) << "not frozen";
    EXPECT_TRUE(QTest::qWaitFor([&] { return LifecycleOf(welcome) == Lifecycle::Discarded && ProcessGone(renderer); },
                                20000))
        << "the renderer is still there";

    // Shown again, the page comes back.
    Ctl("WebBrowser1").SetVisible(true);
    view.Sync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.panels.pagesLoaded[0] >= 2; }, kLoadTimeoutMs)) << "no page again";
    view.Sync();
    EXPECT_EQ(LifecycleOf(welcome), Lifecycle::Active);
    EXPECT_GT(RendererOf(welcome), 0);
    EXPECT_TRUE(Widget("WebBrowser1")->isVisible());
    EXPECT_FALSE(c.panels.panelFailed1);
}

TEST_F(WebPanelsQt, APageThatOutgrowsTheScriptHeapFailsAndItsPanelStaysHidden) {
    ShowTable();
    web::OpenWelcomePanel(c, server.Url("/hog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.panels.panelFailed1 || c.panels.pagesLoaded[0] > 0; }, kLoadTimeoutMs));
    // Whatever the engine reported first, the renderer's end comes too.
    QTest::qWaitFor([&] { return c.panels.panelFailed1; }, 5000);
    view.Sync();
    EXPECT_TRUE(c.panels.panelFailed1) << "the page kept " << server.AskedFor("/report?");
    EXPECT_TRUE(server.AskedFor("/report?").empty());
    QWidget* panel = Widget("WebBrowser1");
    EXPECT_TRUE(panel == nullptr || !panel->isVisible());
}

}  // namespace
}  // namespace zindle::platform::qt
