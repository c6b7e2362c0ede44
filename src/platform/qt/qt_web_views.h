#pragma once

#include "platform/web_views.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace zindle::platform::qt {

class WebPanel;
class WebPanelEngine;

// The web views of the table window, made by the web engine module (web_engine_module.h).
//
// Lazy start: nothing of the engine is loaded until a page is asked for and the host
// window (the table) has painted once; a navigation before that waits for the paint. A run
// that never navigates never loads the module or starts the engine's processes.
//
// Without the module (a build without ZINDLE_WEB, or its file missing) every navigation
// fails, so the panels stay hidden and the pictures beneath them stay in view.
class QtWebViews final : public QObject, public WebViews {
    Q_OBJECT

public:
    // The module beside the program (none in a build without web panels).
    QtWebViews();
    // `module`: the engine module's file; empty for no web panels.
    explicit QtWebViews(QString module);
    ~QtWebViews() override;
    QtWebViews(const QtWebViews&) = delete;
    QtWebViews& operator=(const QtWebViews&) = delete;

    void Navigate(const std::string& view, const std::string& url) override;

    // The window the views are shown in (they become its child widgets), and the sign that
    // it has painted its first frame.
    void SetHost(QWidget* host);
    void HostPainted();

    // The widget showing `view`; nullptr until the view is made.
    QWidget* WidgetFor(const std::string& view) const;
    // Whether the page `view` was last sent to has loaded.
    bool PageShown(const std::string& view) const;
    // Whether the engine module is loaded and its engine made.
    bool EngineStarted() const { return engine_ != nullptr; }

    // The module beside the program; empty in a build without web panels.
    static QString DefaultModulePath();

    // A page may send the player to the browser (a window the player clicked for) at most
    // once in this long, whatever the page does.
    static constexpr int kNewWindowIntervalMs = 3000;

signals:
    // A view was made, or one of its loads ended: what the host shows may have changed.
    void ViewsChanged();

private:
    struct View {
        std::unique_ptr<WebPanel> panel;
        bool shown = false;     // the last load succeeded
        std::string waiting;    // an address asked for before the engine could start
        bool hasWaiting = false;
    };

    bool StartEngine();
    void Load(const std::string& name, View& view, const std::string& url);
    // The navigation error, delivered from the event loop.
    void FailLater(const std::string& name);
    void Loaded(const std::string& name);
    void Failed(const std::string& name);

    bool defaultModule_ = false;
    QString module_;
    QPointer<QWidget> host_;
    bool hostPainted_ = false;
    bool engineUnavailable_ = false;
    std::unique_ptr<WebPanelEngine> engine_;
    std::map<std::string, View> views_;
    QElapsedTimer newWindowShown_;  // when a page last sent the player to the browser
    QTimer release_;                 // gives back the pages the engine's start touched
};

}  // namespace zindle::platform::qt
