// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Quillora as its main() does and ends as soon as the first window is shown with its page
// loaded: "online" (the probe reaches a loopback listener, the built-in site's start page) or
// "offline" (the probe fails, the offline window). Prints the milliseconds since process start.
//
// "online schedule" goes on: it waits until the page has put in all of the listener's stations,
// then opens the schedule window (计划 → 定时收听) and the popup of its station box, and prints
// how long that took, and the resident memory of the program and of the page's renderer.
#include "app/ui/main_window.h"
#include "app/ui/offline_window.h"
#include "app/ui/program.h"
#include "process_clock.h"
#include "schedule/ui/schedule_window.h"
#include "station/ui/station_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <algorithm>
#include <cstdio>

namespace {

// Resident memory in KiB of a process, from /proc.
long residentKiB(const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The parent process of a process, from /proc (0 when it is gone).
long parentOf(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLong();
}

// Whether a process descends from this one: the renderers are children of the engine's zygote.
bool descendsFromSelf(const QString& pid) {
    const long self = QCoreApplication::applicationPid();
    for (long parent = parentOf(pid); parent > 1; parent = parentOf(QString::number(parent)))
        if (parent == self)
            return true;
    return false;
}

// The page's renderer: the largest of this program's web engine renderers, which are forked by
// the engine's zygote and keep its command line ("--type=zygote"), or say "--type=renderer".
long rendererResidentKiB() {
    const long self = QCoreApplication::applicationPid();
    long largest = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = command.readAll();
        const bool forked = line.contains("--type=zygote") && parentOf(pid) != self;
        if ((forked || line.contains("--type=renderer")) && descendsFromSelf(pid))
            largest = std::max(largest, residentKiB(pid));
    }
    return largest;
}

void openScheduleWindow(quillora::Program& program) {
    QElapsedTimer opening;
    opening.start();
    program.windows().showScheduleWindow();
    quillora::ScheduleWindow& window = program.windows().scheduleWindow();
    auto* stations = window.findChild<QComboBox*>(QStringLiteral("CBoxDiantai"));
    QCoreApplication::processEvents();
    const double shownMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    stations->showPopup();
    QCoreApplication::processEvents();
    const double popupMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
    std::printf("schedule window shown after %.0f ms, its station list open after %.0f ms (%d "
                "names)\n",
                shownMs, popupMs, stations->count());
    std::printf("resident memory: program %ld KiB, page renderer %ld KiB\n",
                residentKiB(QStringLiteral("self")), rendererResidentKiB());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const bool online = argc > 1 && QByteArray(argv[1]) == "online";
    const bool schedule = argc > 2 && QByteArray(argv[2]) == "schedule";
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
    bool shown = false;
    bool asking = false;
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
        if (!shown) {
            shown = true;
            std::printf("%s shown after %.0f ms\n", online ? "main window" : "offline window",
                        msSinceProcessStart());
            std::fflush(stdout);
        }
        if (!schedule)
            std::_Exit(0); // measure start-up only, not the exit
        if (asking)
            return;
        asking = true;
        main.stationPage().page()->runJavaScript(
            QStringLiteral("document.documentElement.dataset.stations || ''"),
            [&](const QVariant& listed) {
                asking = false;
                if (listed.toString() != QStringLiteral("listed"))
                    return;
                poll.stop();
                std::printf("the page listed every station after %.0f ms\n", msSinceProcessStart());
                openScheduleWindow(program);
                std::_Exit(0);
            });
    });
    poll.start(2);
    return QApplication::exec();
}
