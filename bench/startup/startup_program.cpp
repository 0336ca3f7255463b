// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Quillora as its main() does and ends as soon as the first window is shown with its page
// loaded: "online" (the probe reaches a loopback listener, the built-in site's start page) or
// "offline" (the probe fails, the offline window). Prints the milliseconds since process start.
#include "app/ui/main_window.h"
#include "app/ui/offline_window.h"
#include "app/ui/program.h"
#include "process_clock.h"
#include "station/ui/station_page.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    const bool online = argc > 1 && QByteArray(argv[1]) == "online";
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);

    QTcpServer probeTarget;
    probeTarget.listen(QHostAddress::LocalHost);
    QTemporaryFile installation;
    installation.open();
    installation.write(QStringLiteral("[General]\nProbeUrl=http://127.0.0.1:%1/\n")
                           .arg(online ? probeTarget.serverPort() : 9)
                           .toUtf8());
    installation.flush();
    qputenv("QUILLORA_INSTALLATION", QFile::encodeName(installation.fileName()));

    quillora::Program program;
    bool pageLoaded = false;
    program.start();
    quillora::MainWindow& main = program.windows().mainWindow();
    QObject::connect(&main.stationPage(), &QWebEngineView::loadFinished,
                     [&] { pageLoaded = true; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool ready = online ? main.isVisible() && pageLoaded
                                  : program.windows().isOfflineWindowLoaded() &&
                                        program.windows().offlineWindow().isVisible();
        if (!ready)
            return;
        std::printf("%s shown after %.0f ms\n", online ? "main window" : "offline window",
                    msSinceProcessStart());
        std::fflush(stdout);
        std::_Exit(0); // measure start-up only, not the exit
    });
    poll.start(2);
    return QApplication::exec();
}
