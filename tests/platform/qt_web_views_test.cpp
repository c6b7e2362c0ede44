// Web views without their engine: a client built without web panels, or whose engine
// module is missing, fails every page, so the pictures beneath the panels stay in view.
#include "platform/qt/qt_web_views.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zindle::platform::qt {
namespace {

// Records each callback's panel name in arrival order, so the test can check which panels loaded
// or failed and in what sequence.
struct Outcomes {
    std::vector<std::string> loaded;
    std::vector<std::string> failed;
    // The lambdas capture this, so the Outcomes must outlive every callback the web views can
    // still deliver.
    void Watch(QtWebViews& web) {
        web.onPageLoaded = [this](const std::string& v) { loaded.push_back(v); };
        web.onNavigationError = [this](const std::string& v) { failed.push_back(v); };
    }
};

TEST(QtWebViewsWithoutEngine, EveryPageFailsLaterFromTheEventLoop) {
    const struct {
        const char* what;
        QString module;
    } cases[] = {
        {"built without web panels", QString()},
        {"module missing", QStringLiteral("/nonexistent/zindle-webpanels.so")},
    };
    // Both cases, an empty module path and a path to no file, must end the same way.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QWidget host;
        QtWebViews web(k.module);
        Outcomes out;
        out.Watch(web);
        web.SetHost(&host);
        web.HostPainted();
        web.Navigate("WebBrowser2", "http://127.0.0.1:9/ad/adddz.php");
        web.Navigate("WebBrowser1", "http://127.0.0.1:9/notice");
        EXPECT_TRUE(out.failed.empty()) << "never from inside Navigate: the caller is still placing the panel";
        // Spins the event loop for up to 5000 ms until both failures arrive; a timeout ends the
        // test here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return out.failed.size() == 2; }, 5000));
        // Failures arrive in the order of the Navigate calls, WebBrowser2 first.
        EXPECT_EQ(out.failed, (std::vector<std::string>{"WebBrowser2", "WebBrowser1"}));
        EXPECT_TRUE(out.loaded.empty());
        // No engine, no widget and no page shown for the failed panel.
        EXPECT_FALSE(web.EngineStarted());
        EXPECT_EQ(web.WidgetFor("WebBrowser2"), nullptr);
        EXPECT_FALSE(web.PageShown("WebBrowser2"));
    }
}

}  // namespace
}  // namespace zindle::platform::qt
