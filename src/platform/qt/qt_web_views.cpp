#include "platform/qt/qt_web_views.h"

#include "platform/qt/web_engine_module.h"
#include "platform/qt/working_set.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>

#include <unistd.h>

#include <utility>

namespace zindle::platform::qt {

namespace {

// The panels show the operator's pages and nothing else: the engine makes no requests of
// its own in the background (updates, pings, reports), small pages need no GPU, every
// panel's page lives in one renderer process, and the pages' scripts share a heap of
// bounded size (a page that outgrows it loses its renderer, and its panel counts as failed).
constexpr const char* kEngineFlags[] = {
    "--disable-background-networking", "--disable-component-update", "--disable-domain-reliability",
    "--no-pings", "--disable-gpu", "--renderer-process-limit=1", "--js-flags=--max-old-space-size=64",
};

// Without the sandbox there is nothing for the engine's zygote processes to prepare: the
// renderer is started directly.
constexpr const char* kUnsandboxedFlags[] = {"--no-zygote"};

// Adds `flag` unless the user gave it already.
void AddFlag(QByteArray& flags, const QByteArrayList& given, const char* flag) {
    if (!given.contains(flag)) flags += (flags.isEmpty() ? "" : " ") + QByteArray(flag);
}

// Read by the engine when it starts, so set just before the module is loaded.
void PrepareEngineEnvironment() {
    // Chromium's sandbox cannot run for root (the engine would refuse to start); every
    // other user keeps it.
    const bool unsandboxed = ::geteuid() == 0;
    if (unsandboxed) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArrayList given = flags.split(' ');
    for (const char* flag : kEngineFlags) AddFlag(flags, given, flag);
    if (unsandboxed) {
        for (const char* flag : kUnsandboxedFlags) AddFlag(flags, given, flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// Once the pages have loaded and the engine has settled, the client gives back what
// starting the engine and loading the pages touched once and needs no more (the engine's
// start-up code above all): a third of the client's memory with both panels showing.
constexpr int kReleaseAfterLoadMs = 3000;

}  // namespace

QtWebViews::QtWebViews() : QtWebViews(QString()) { defaultModule_ = true; }

QtWebViews::QtWebViews(QString module) : module_(std::move(module)) {
    release_.setSingleShot(true);
    release_.setInterval(kReleaseAfterLoadMs);
    connect(&release_, &QTimer::timeout, this, [] { ReleaseIdlePages(); });
}

QtWebViews::~QtWebViews() {
    // The pages go before the engine that made them.
    views_.clear();
    engine_.reset();
}

QString QtWebViews::DefaultModulePath() {
#ifdef ZINDLE_WEB
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kWebPanelModuleFile);
#else
    return {};
#endif
}

void QtWebViews::SetHost(QWidget* host) { host_ = host; }

void QtWebViews::Navigate(const std::string& name, const std::string& url) {
    View& view = views_[name];
    view.shown = false;
    const bool noModule = defaultModule_ ? DefaultModulePath().isEmpty() : module_.isEmpty();
    if (engineUnavailable_ || noModule) {
        FailLater(name);
    } else if (engine_ != nullptr) {
        Load(name, view, url);
    } else if (host_ != nullptr && hostPainted_) {
        if (StartEngine()) {
            Load(name, view, url);
        } else {
            FailLater(name);
        }
    } else {
        // The table has not painted yet: the engine must not delay its first frame.
        view.waiting = url;
        view.hasWaiting = true;
    }
    emit ViewsChanged();
}

void QtWebViews::HostPainted() {
    if (hostPainted_ || host_ == nullptr) return;
    hostPainted_ = true;
    bool waiting = false;
    for (const auto& [name, view] : views_) waiting = waiting || view.hasWaiting;
    if (!waiting) return;
    const bool started = StartEngine();
    for (auto& [name, view] : views_) {
        if (!view.hasWaiting) continue;
        view.hasWaiting = false;
        if (started) {
            Load(name, view, std::exchange(view.waiting, {}));
        } else {
            FailLater(name);
        }
    }
}

bool QtWebViews::StartEngine() {
    if (engine_ != nullptr) return true;
    if (engineUnavailable_) return false;
    if (defaultModule_) module_ = DefaultModulePath();
    engineUnavailable_ = true;
    if (module_.isEmpty()) return false;
    PrepareEngineEnvironment();
    // The library stays loaded for the rest of the run, whatever becomes of this handle.
    QLibrary library(module_);
    const auto create = reinterpret_cast<CreateWebPanelEngineFn>(library.resolve(kCreateWebPanelEngineSymbol));
    if (create == nullptr) {
        qWarning("zindle: no web panels: %s", qUtf8Printable(library.errorString()));
        return false;
    }
    engine_.reset(create());
    engineUnavailable_ = engine_ == nullptr;
    return engine_ != nullptr;
}

void QtWebViews::Load(const std::string& name, View& view, const std::string& url) {
    if (view.panel == nullptr) {
        if (host_ == nullptr) {
            FailLater(name);
            return;
        }
        view.panel = engine_->CreatePanel(host_);
        if (QWidget* widget = view.panel->Widget()) widget->setObjectName(QString::fromStdString(name));
        view.panel->onLoaded = [this, name] { Loaded(name); };
        view.panel->onFailed = [this, name] { Failed(name); };
        view.panel->onNewWindow = [this, name](const QString& address) {
            // One click may ask for many windows, and clicks come fast: the browser gets
            // the first and nothing more for a few seconds.
            if (newWindowShown_.isValid() && !newWindowShown_.hasExpired(kNewWindowIntervalMs)) return;
            newWindowShown_.start();
            if (onNewWindow) onNewWindow(name, address.toStdString());
        };
    }
    view.panel->Load(QString::fromStdString(url));
}

void QtWebViews::FailLater(const std::string& name) {
    QTimer::singleShot(0, this, [this, name] { Failed(name); });
}

void QtWebViews::Loaded(const std::string& name) {
    views_[name].shown = true;
    release_.start();
    // The game places the panel first; then the host shows it where the game put it.
    if (onPageLoaded) onPageLoaded(name);
    emit ViewsChanged();
}

void QtWebViews::Failed(const std::string& name) {
    views_[name].shown = false;
    if (engine_ != nullptr) release_.start();
    if (onNavigationError) onNavigationError(name);
    emit ViewsChanged();
}

QWidget* QtWebViews::WidgetFor(const std::string& name) const {
    const auto it = views_.find(name);
    return it == views_.end() || it->second.panel == nullptr ? nullptr : it->second.panel->Widget();
}

bool QtWebViews::PageShown(const std::string& name) const {
    const auto it = views_.find(name);
    return it != views_.end() && it->second.shown;
}

}  // namespace zindle::platform::qt
