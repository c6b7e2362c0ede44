// The web engine module: the panels' views with QtWebEngine. Built as a library of its
// own (ZINDLE_WEB) and loaded by QtWebViews on the first page a panel needs.

#include "platform/qt/web_engine_module.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace zindle::platform::qt {

namespace {

// HTTP answers from this status on are errors, even when they come with a page.
constexpr int kFirstHttpError = 400;

bool IsWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// What the engine asks when a page that wants to be asked before it is left is left.
QString LeaveQuestion() {
    return QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// A panel's page: it goes only to web pages, whatever the page itself asks for, and it
// never opens a dialog. A script dialog would be modal over the whole table (and without a
// window manager hidden behind it): every one is refused at once, as if the player had
// closed it, and leaving a page goes ahead without a question.
class PanelPage final : public QWebEnginePage {
public:
    PanelPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool isMainFrame) override {
        return !isMainFrame || IsWebScheme(url);
    }
    void javaScriptAlert(const QUrl& /*origin*/, const QString& /*message*/) override {}
    bool javaScriptConfirm(const QUrl& /*origin*/, const QString& message) override {
        // The engine asks its leave question through the same call.
        return message == LeaveQuestion();
    }
    bool javaScriptPrompt(const QUrl& /*origin*/, const QString& /*message*/, const QString& /*given*/,
                          QString* /*result*/) override {
        return false;
    }
    // A file input asks for a file dialog, just as modal: none opens, and no file is chosen.
    QStringList chooseFiles(FileSelectionMode /*mode*/, const QStringList& /*oldFiles*/,
                            const QStringList& /*acceptedMimeTypes*/) override {
        return {};
    }
};

// A panel that is hidden, or whose page failed, gives its share of the renderer back: its
// page is frozen at once (no script, no timers) and discarded a little later (the renderer
// lets go of it, and ends when no panel needs it). Showing the view again brings the page
// back; the engine loads it anew, and that load ends as any other.
constexpr int kDiscardAfterMs = 5000;

class EnginePanel final : public QObject, public WebPanel {
public:
    EnginePanel(QWebEngineProfile* profile, QWidget* host) : view_(new QWebEngineView(host)) {
        view_->hide();
        // Right clicks on the pages open no menu.
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        auto* page = new PanelPage(profile, view_);
        view_->setPage(page);
        view_->installEventFilter(this);
        QObject::connect(page, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
        QObject::connect(page, &QWebEnginePage::newWindowRequested, view_, [this](QWebEngineNewWindowRequest& request) {
            // Not opened here: the request is dropped once the user's browser has the address.
            // Only a window the player asked for with a click or a key goes there; a page
            // cannot send the player away on its own.
            if (request.isUserInitiated() && onNewWindow) onNewWindow(request.requestedUrl().toString());
        });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view_,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int /*exitCode*/) {
                             if (status == QWebEnginePage::NormalTerminationStatus) return;
                             // The page went with its renderer (a crash, or a page that outgrew
                             // its script heap): a panel showing it would show nothing.
                             Ended(false);
                         });
        discardTimer_.setSingleShot(true);
        QObject::connect(&discardTimer_, &QTimer::timeout, this, [this] { Discard(); });
    }
    ~EnginePanel() override { delete view_.data(); }
    EnginePanel(const EnginePanel&) = delete;
    EnginePanel& operator=(const EnginePanel&) = delete;

    QWidget* Widget() override { return view_.data(); }

    void Load(const QString& address) override {
        if (view_ == nullptr) return;
        discardTimer_.stop();
        const QUrl url(address);
        if (!url.isValid() || !IsWebScheme(url)) {
            // Reported as the engine reports its own failures: later, from the event loop.
            failed_ = true;
            QMetaObject::invokeMethod(view_, [this] { if (onFailed) onFailed(); }, Qt::QueuedConnection);
            return;
        }
        loading_ = true;
        failed_ = false;
        // Wakes a frozen or discarded page first.
        view_->load(url);
    }

protected:
    // Only the view is watched, and its events come until its QWidget part is gone: a view
    // that is no longer a whole QWebEngineView (its destructor under way) is never cast to
    // one, and its last events are not the panel's.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Hide && type != QEvent::Show && type != QEvent::ChildAdded) return false;
        if (qobject_cast<QWebEngineView*>(watched) == nullptr) return false;
        // The view opens the dialogs of some inputs itself (a colour input's chooser), modal
        // over the table: each is refused as soon as it is open. The dialog is still being
        // made when it is added, so it is looked at once its maker is done.
        if (type == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [child] {
                    if (auto* dialog = qobject_cast<QDialog*>(child.data())) dialog->reject();
                },
                Qt::QueuedConnection);
        }
        if (type == QEvent::Hide) RestLater();
        if (type == QEvent::Show) discardTimer_.stop();
        return false;
    }

private:
    void LoadingChanged(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                // Also the engine's own load of a discarded page shown again.
                loading_ = true;
                return;
            case QWebEngineLoadingInfo::LoadStoppedStatus:  // a newer load took its place
                return;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                Ended(!(info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                        info.errorCode() >= kFirstHttpError));
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                Ended(false);
                return;
        }
    }

    void Ended(bool loaded) {
        loading_ = false;
        failed_ = !loaded;
        if (loaded) {
            if (onLoaded) onLoaded();
        } else if (onFailed) {
            onFailed();
        }
        // The host shows or hides the view for this outcome first.
        RestLater();
    }

    void RestLater() {
        QMetaObject::invokeMethod(this, [this] { Rest(); }, Qt::QueuedConnection);
    }

    // A page out of sight and not loading: a failed one goes at once, a loaded one is
    // frozen and goes later unless it is shown again meanwhile.
    void Rest() {
        if (!Idle()) return;
        if (failed_) {
            Discard();
            return;
        }
        QWebEnginePage* page = view_->page();
        if (page->lifecycleState() == QWebEnginePage::LifecycleState::Active) {
            page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
        }
        if (!discardTimer_.isActive()) discardTimer_.start(kDiscardAfterMs);
    }

    void Discard() {
        if (Idle()) view_->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    }

    // The engine changes the state of a page only while nobody sees it.
    bool Idle() const {
        return view_ != nullptr && !loading_ && !view_->isVisible() && !view_->page()->isVisible();
    }

    QPointer<QWebEngineView> view_;
    QTimer discardTimer_;
    bool loading_ = false;
    bool failed_ = false;
};

class Engine final : public WebPanelEngine {
public:
    Engine() {
        // The engine's report of its graphics set-up is noise in a game's output.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        // The engine draws the pages in software (two small panels need no GPU), and the
        // views show its frames the same way: a module loaded into a running application
        // has no OpenGL context shared with it to hand frames over on the GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Without a storage name the profile keeps nothing on disk: no cookies, cache or
        // history of the operator's pages outlive the run.
        profile_ = new QWebEngineProfile();
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto* settings = profile_->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        // Scripts open no window without the player's click.
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }
    ~Engine() override { delete profile_; }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::unique_ptr<WebPanel> CreatePanel(QWidget* host) override {
        return std::make_unique<EnginePanel>(profile_, host);
    }

private:
    QWebEngineProfile* profile_ = nullptr;
};

}  // namespace

}  // namespace zindle::platform::qt

extern "C" Q_DECL_EXPORT zindle::platform::qt::WebPanelEngine* zindle_create_web_panel_engine() {
    return new zindle::platform::qt::Engine();
}
