// Wires the Qt platform to one client and runs the table window.

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "client/client.h"
#include "session/startup.h"
#include "platform/qt/first_paint_mark.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window_view.h"
#include "platform/qt/start_zoom.h"

namespace {

// The lobby passes its line as one argument; a line split by a shell is joined again.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // The player's zoom scales every window by Qt's own factor, which Qt reads as the
    // application object is made. A kept zoom this screen cannot hold is dropped, and the
    // application made again at zoom 1, before any window exists.
    zindle::platform::qt::StartZoom zoom = zindle::platform::qt::ApplyZoomBeforeStart();
    std::optional<QApplication> app;
    app.emplace(argc, argv);
    if (!zindle::platform::qt::ZoomFitsScreen(zoom)) {
        app.reset();
        zindle::platform::qt::DropZoom(zoom);
        app.emplace(argc, argv);
    }
    zindle::platform::qt::RestoreUserFactor(zoom);
    QApplication::setApplicationName("zindle");

    zindle::platform::qt::QtPlatform platform;
    platform.ScreenImpl().SetZoom(zoom.zoom, zoom.settingsPath);
    zindle::client::Client client(platform.Get());
    // Ended by the system (the lobby's death, a closed terminal): leave the table first.
    platform.ProgramImpl().CatchTerminationSignals();
    if (const char* dump = std::getenv("ZINDLE_STATE_DUMP"); dump != nullptr && *dump != '\0') {
        client.stateDumpPath = dump;
    }

    // One view per window of the client; the table's comes first.
    std::vector<std::unique_ptr<zindle::platform::qt::QtWindowView>> views;
    for (zindle::platform::Window* w : client.Windows()) {
        views.push_back(std::make_unique<zindle::platform::qt::QtWindowView>(*w, platform.Get().resources));
        views.back()->SetLivePictures(&client.livePictures);
    }
    auto& view = *views.front();
    // The web panels stand over the table; their engine waits for its first frame.
    view.SetWebViews(&platform.WebViewsImpl());
    // The start-up benchmarks time the table's first paint.
    if (const char* mark = std::getenv("ZINDLE_PAINT_MARK"); mark != nullptr && *mark != '\0') {
        new zindle::platform::qt::FirstPaintMark(view, QString::fromLocal8Bit(mark));
    }

    const std::string line = CommandLine(argc, argv);
    // The start-up runs as the table window's load, inside the event loop, so that its
    // waits and the end of the program behave as in every later event.
    QTimer::singleShot(0, &view, [&client, &line] {
        zindle::client::RunEvent(client, [&] { zindle::session::RunStartup(client, line); });
    });

    const int rc = QApplication::exec();
    auto& program = platform.ProgramImpl();
    return program.ExitRequested() ? program.PendingExitCode() : rc;
}
