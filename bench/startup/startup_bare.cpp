// SPDX-License-Identifier: GPL-3.0-or-later
// The reference: a bare QWebEngineView window showing the built-in site's start page, ending as
// soon as the page has loaded. Prints the milliseconds since process start.
//   bench_startup_bare [stay]   "stay": the window stays, idle, until the process is ended
#include "process_clock.h"
#include "station/core/browser_engine.h"
#include "station/core/site_server.h"

#include <QApplication>
#include <QDir>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char* argv[]) {
    const bool stay = argc > 1 && QByteArray(argv[1]) == "stay";
    quillora::prepareBrowserEngine();
    QApplication app(argc, argv);
    quillora::StationSiteServer site(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("site")));
    site.start();
    QWebEngineView view;
    view.resize(817, 281);
    QObject::connect(&view, &QWebEngineView::loadFinished, [stay] {
        if (stay)
            return;
        std::printf("bare view shown after %.0f ms\n", msSinceProcessStart());
        std::fflush(stdout);
        std::_Exit(0);
    });
    view.load(QUrl(site.address() + QStringLiteral("/radio/english")));
    view.show();
    return QApplication::exec();
}
