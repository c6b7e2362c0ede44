#pragma once
// What the web engine module offers the client: the web panels' views, made with
// QtWebEngine. The module is a library of its own, loaded on the first page a panel
// needs, so the client links no web engine and a table that never shows a page never
// starts one. Only Qt Widgets types cross this line.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zindle::platform::qt {

class WebPanel {
public:
    virtual ~WebPanel() = default;
    // The widget that shows the page: a child of the host it was made for, hidden at first.
    // Nullptr once the host has destroyed it.
    virtual QWidget* Widget() = 0;
    // Starts loading `url`; a load that is still under way is dropped without an event.
    virtual void Load(const QString& url) = 0;

    // How a load ended; never called from inside Load.
    std::function<void()> onLoaded;
    // No connection, an HTTP error status (4xx, 5xx), or an address that is not http(s).
    std::function<void()> onFailed;
    // The player asked (with a click or a key) for a new window to show `url`; no window
    // is made. A window a script asks for on its own never comes here.
    std::function<void(const QString& url)> onNewWindow;
};

class WebPanelEngine {
public:
    virtual ~WebPanelEngine() = default;
    // Panels must be destroyed before the engine that made them.
    virtual std::unique_ptr<WebPanel> CreatePanel(QWidget* host) = 0;
};

// The module's one entry point: the engine, made once per process, owned by the caller.
using CreateWebPanelEngineFn = WebPanelEngine* (*)();
inline constexpr char kCreateWebPanelEngineSymbol[] = "zindle_create_web_panel_engine";
// The module's file name, beside the program.
inline constexpr char kWebPanelModuleFile[] = "zindle-webpanels.so";

}  // namespace zindle::platform::qt
