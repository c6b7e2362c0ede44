#pragma once
#include <functional>
#include <string>

namespace zindle::platform {

// The embedded web views of the table window, by control name (WebBrowser1..3). Where a
// view stands, whether it may show and how it is stacked are its control's in the table's
// window model; the renderer shows a view only while its model control is visible and the
// page it was last sent to has loaded. The view itself loads pages and tells how each
// load ended.
class WebViews {
public:
    virtual ~WebViews() = default;
    // Starts loading `url` into `view`. How the load ends arrives later as an event, never
    // from inside this call.
    virtual void Navigate(const std::string& view, const std::string& url) = 0;

    // The page of `view` has loaded.
    std::function<void(const std::string& view)> onPageLoaded;
    // The page of `view` could not be loaded: no connection, or the server answered with
    // an HTTP error status (4xx, 5xx).
    std::function<void(const std::string& view)> onNavigationError;
    // The player asked (with a click) for a new window to show `url` from `view`; no view
    // is made for it. Nothing comes for a window a page asks for on its own, and at most
    // one comes every few seconds. Pages show no script dialogs and are left without a
    // question.
    std::function<void(const std::string& view, const std::string& url)> onNewWindow;
};

}  // namespace zindle::platform
