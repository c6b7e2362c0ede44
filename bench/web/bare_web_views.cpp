// The reference of the web panels' benchmark: a bare Qt window of the table's size with two
// QWebEngineViews where the client's two panels stand, each showing one page, with the
// engine's defaults. Prints "shown" on standard output once both pages have loaded.
//
// Usage: bench_bare_web_views WELCOME_URL BANNER_URL

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_bare_web_views WELCOME_URL BANNER_URL\n");
        return 2;
    }
    // The engine refuses to start its sandbox for root; it cannot run there otherwise.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(1024, 768);
    struct Place {
        int x, y, w, h;
    };
    const Place places[] = {{938, 682, 82, 80}, {360, 8, 300, 75}};
    int loaded = 0;
    for (int i = 0; i < 2; ++i) {
        auto* view = new QWebEngineView(&window);
        view->setGeometry(places[i].x, places[i].y, places[i].w, places[i].h);
        QObject::connect(view, &QWebEngineView::loadFinished, [&loaded](bool ok) {
            if (!ok) {
                std::fprintf(stderr, "bench_bare_web_views: a page failed to load\n");
                QApplication::exit(1);
                return;
            }
            if (++loaded == 2) {
                std::printf("shown\n");
                std::fflush(stdout);
            }
        });
        view->load(QUrl(QString::fromLocal8Bit(argv[1 + i])));
    }
    window.show();
    return QApplication::exec();
}
