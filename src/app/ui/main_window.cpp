// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/main_window.h"

#include "app/ui/listening_notice.h"
#include "app/ui/tray.h"
#include "platform/connection_probe.h"
#include "platform/logging.h"
#include "skin/ui/skinner.h"
#include "station/ui/station_page.h"
#include "ui/centring.h"
#include "ui/twips.h"

#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QScreen>
#include <vector>

namespace quillora {

namespace {

constexpr double kMainDesignHeight = 5235;

QPushButton* hiddenButton(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->hide();
    return button;
}

} // namespace

MainWindow::MainWindow(MainWindowServices services)
    : RecorderWindow(services.recorderWindow, RecorderWindowKind::Main, QStringLiteral("定时2")),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("AudioRecorder"));
    setWindowTitle(kApplicationTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QWidget* area = client();

    // The recorder's slider and statistics keep their places under the station page; the status
    // bar's third panel shows the statistics.
    auto* sliderFrame =
        new QGroupBox(QStringLiteral("Starting position for play (in milliseconds)"), area);
    sliderFrame->setGeometry(pxRect(120, 840, 4575, 855));
    auto* slider = new QSlider(Qt::Horizontal, sliderFrame);
    slider->setGeometry(pxRect(120, 300, 4335, 435));
    auto* statisticsFrame = new QGroupBox(QStringLiteral("Statistics"), area);
    statisticsFrame->setGeometry(pxRect(120, 1800, 4575, 1695));
    auto* statisticsLabel = new QLabel(statisticsFrame);
    statisticsLabel->setGeometry(pxRect(120, 300, 4335, 1275));
    auto* progressBar = new QProgressBar(area);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setGeometry(pxRect(120, 3600, 4575, 255));
    stationPage_ = new StationPage(area);
    stationPage_->setObjectName(QStringLiteral("WebBrowser1"));
    stationPage_->admitSite(services_.site);
    stationPage_->setGeometry(pxRect(-30, 735 - 10, 12255, 4215));
    stationPage_->setAccessibleName(QStringLiteral("电台网页"));
    // Under the page, the recorder's frames are never seen: hidden, a screen reader does not
    // offer them either. The recorder still keeps its slider and statistics there.
    progressBar->setAccessibleName(QStringLiteral("进度"));
    for (QWidget* covered :
         {static_cast<QWidget*>(sliderFrame), static_cast<QWidget*>(statisticsFrame),
          static_cast<QWidget*>(progressBar)})
        covered->hide();
    // The page covers the recorder's frames; the tool bar stays on top of it.
    for (QWidget* button : {recorderButtons().record, recorderButtons().stop,
                            recorderButtons().play, shutdownButton(), recorderButtons().reset,
                            recorderButtons().settings, moreButton(), restoreButton()})
        button->raise();
    // The main window's save button has no action and no slot in the tool bar: it keeps its
    // design place, under the buttons laid over it, hidden from the keyboard and screen readers.
    recorderButtons().save->lower();
    recorderButtons().save->hide();
    // The keyboard starts at 录音 and goes along the tool bar to the page; what the page covers
    // is out of its reach.
    slider->setFocusPolicy(Qt::NoFocus);
    const RecorderButtons& tools = recorderButtons();
    startKeyboardAtRecord({tools.record, tools.stop, tools.play, shutdownButton(), tools.reset,
                           tools.settings, moreButton(), restoreButton(), stationPage_});

    // Starting takes the station's name, which no button carries: the schedule calls
    // startListening.
    auto* stopButton = hiddenButton(area, QStringLiteral("Command3"), QStringLiteral("停止收听"));
    auto* scheduleButton =
        hiddenButton(area, QStringLiteral("command2"), QStringLiteral("打开定时收听窗口"));
    connect(stopButton, &QPushButton::clicked, this, &MainWindow::stopListening);
    connect(scheduleButton, &QPushButton::clicked, this,
            [this] { services_.showScheduleWindow(); });
    // The main window's Play button opens the schedule window.
    connect(recorderButtons().play, &QToolButton::clicked, this,
            [this] { services_.showScheduleWindow(); });
    connect(shutdownButton(), &QToolButton::clicked, this,
            [this] { services_.menus.showShutdownTimer(); });
    fillMainMenuBar(menuBar(), services_.menus);
    // "保存录音" can be used while a recording waits to be saved.
    if (auto* saveItem = menuBar()->findChild<QAction*>(QStringLiteral("mnuSaveRecording")))
        connect(&recorder(), &RecorderModel::recordingWaitingChanged, saveItem,
                &QAction::setEnabled);
    trayMenu_ = makeTrayMenu(this, services_.menus);

    watchListening();
    bindRecorderControls(slider, statisticsLabel);
    setFixedSize(pxSize(kMainDesignWidth, kMainDesignHeight));

    // The load: each step on its own, a failing one does not hold up the next.
    services_.skin.skinWindow(this);
    makeRecordingsFolder();
    services_.probe.probe(this, [this](bool online) { continueLoad(online); });
}

void MainWindow::continueLoad(bool online) {
    if (online) {
        stationPage_->navigate(services_.site.startPage());
    } else {
        hide();
        services_.showOfflineWindow();
    }
    services_.tray.mainSlot.window = this;
    services_.tray.mainSlot.menu = trayMenu_;
    services_.initRecorder();
    services_.createLauncher();
    recorder().startMonitor();
    if (online)
        show();
    Q_EMIT loadFinished(online);
}

void MainWindow::makeRecordingsFolder() {
    if (!QDir().mkpath(services_.recordingsFolder))
        qCWarning(platformLog) << "cannot make the recordings folder" << services_.recordingsFolder;
}

void MainWindow::startListening(const QString& station) {
    listening_->start(station);
}

void MainWindow::stopListening() {
    listening_->stop();
    stationPage_->stopPlaying();
    Q_EMIT stationStopped();
}

// A start that cannot play is said, never silent; a page whose renderer ended comes back.
void MainWindow::watchListening() {
    listening_ = new ListeningStarter(*stationPage_, services_.stationAvailability, {}, this);
    auto* notice = new ListeningNotice(*statusBar(), DesktopNotifier(services_.tray), this);
    connect(listening_, &ListeningStarter::cannotListen, notice, &ListeningNotice::cannotListen);
    connect(listening_, &ListeningStarter::playing, this, &MainWindow::stationPlaying);
    connect(stationPage_, &StationPage::reloadStarted, this, [this, notice] {
        listening_->pageReloading();
        notice->pageReloading();
    });
    connect(stationPage_, &StationPage::reloadFinished, this, [this, notice] {
        notice->pageReloaded();
        listening_->pageReady();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    ProgramWindow::showEvent(event);
    layoutPass();
}

void MainWindow::layoutPass() {
    setStatusPanels(kLayoutPanels);
    // Until the first display the schedule is not read: reading it loads the schedule window.
    if (isVisible() || isMinimized())
        moveToTrayWhenMinimized();
    if (!services_.tray.trayWindowMinimized() && !isMinimized())
        centreOnScreen();
    stationPage_->move(recorderButtons().record->x() - px(30),
                       recorderButtons().record->height() - px(10));
    // The page fills the window below the tool bar, to the status bar: it lays itself out for
    // the width it has (compact or full view), and its last row can be scrolled into sight.
    stationPage_->resize(client()->width() - stationPage_->x(),
                         client()->height() - stationPage_->y());
    const RecorderButtons& b = recorderButtons();
    placeToolBar({b.record, b.stop, b.play, shutdownButton(), b.reset, b.settings, moreButton()});
}

void MainWindow::moveToTrayWhenMinimized() {
    // With plans in the schedule a minimised window stays on the task bar.
    if (services_.scheduleRowCount() != 0 || !services_.tray.trayWindowMinimized())
        return;
    services_.tray.showIcon(services_.tray.mainSlot);
    services_.tray.hideIfMinimized(services_.tray.mainSlot);
}

void MainWindow::centreOnScreen() {
    centreByFrame(*this);
}

} // namespace quillora
